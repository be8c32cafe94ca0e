/*
 * Music, effect and volume calls go to the record first and then to the real engine, while
 * stopEffect, pauseAll and resumeAll reach the real engine alone. Whatever is read back through
 * the AudioEngine interface comes from the real engine; the record is read through record().
 */
#pragma once
// Plays through a real audio engine and keeps a record of every call, so the desktop build's state dump
// shows the same audio section as a headless run.
#include "engine/services/audio_engine.h"
#include "engine/services/recording_audio.h"

class TeeAudio final : public eng::AudioEngine {
 public:
  explicit TeeAudio(eng::AudioEngine& real) : real_(real) {}
  void playBackgroundMusic(std::string path, bool loop) override {
    // The record must come first: it gets the path as it stands, and the next call moves the
    // string away.
    record_.playBackgroundMusic(path, loop);
    real_.playBackgroundMusic(std::move(path), loop);
  }
  void stopBackgroundMusic() override {
    record_.stopBackgroundMusic();
    real_.stopBackgroundMusic();
  }
  void setBackgroundMusicVolume(float v) override {
    record_.setBackgroundMusicVolume(v);
    real_.setBackgroundMusicVolume(v);
  }
  [[nodiscard]] float backgroundMusicVolume() const override { return real_.backgroundMusicVolume(); }
  int playEffect(std::string path, bool loop, float pitch, float pan, float gain) override {
    record_.playEffect(path, loop, pitch, pan, gain);
    // The returned id is the real engine's, because stopEffect passes ids straight back to it.
    return real_.playEffect(std::move(path), loop, pitch, pan, gain);
  }
  void stopEffect(int id) override { real_.stopEffect(id); }
  void setEffectsVolume(float v) override {
    record_.setEffectsVolume(v);
    real_.setEffectsVolume(v);
  }
  [[nodiscard]] float effectsVolume() const override { return real_.effectsVolume(); }
  void pauseAll() override { real_.pauseAll(); }
  void resumeAll() override { real_.resumeAll(); }
  [[nodiscard]] const eng::RecordingAudio& record() const { return record_; }

 private:
  // Not owned; it has to outlive this object.
  eng::AudioEngine& real_;
  eng::RecordingAudio record_;
};
