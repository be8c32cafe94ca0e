#pragma once
// RecordingAudio is the AudioEngine of tests and of the headless backend: it makes no sound and
// remembers every call, so a test or the state dump can tell what the game asked to hear. It owns its
// records; they grow for the life of the object (clearEffects() drops them).
#include <string>
#include <vector>

#include "engine/services/audio_engine.h"

namespace eng {

class RecordingAudio final : public AudioEngine {
 public:
  /// One playEffect call as it arrived, with the effects volume in force at that moment.
  struct Effect {
    int id;               ///< The id playEffect returned.
    std::string path;     ///< Asset path as given.
    bool loop;            ///< True when asked to repeat until stopped.
    float pitch;          ///< Playback rate as given.
    float pan;            ///< -1..1 as given.
    float gain;           ///< As given (not clamped, so a bad call stays visible).
    float effectsVolume;  ///< effectsVolume() when the call arrived, 0..1.
  };

  void playBackgroundMusic(std::string path, bool loop) override;
  void stopBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  [[nodiscard]] float backgroundMusicVolume() const override { return musicVolume_; }
  int playEffect(std::string path, bool loop, float pitch, float pan, float gain) override;
  void stopEffect(int id) override;
  void setEffectsVolume(float volume) override;
  [[nodiscard]] float effectsVolume() const override { return effectsVolume_; }
  void pauseAll() override { paused_ = true; }
  void resumeAll() override { paused_ = false; }

  /// The music track playing now, empty when none (stopped or never started).
  [[nodiscard]] const std::string& musicPath() const { return musicPath_; }
  /// Whether the current (or last) music track was started looping.
  [[nodiscard]] bool musicLooping() const { return musicLoop_; }
  /// Every effect played since construction or clearEffects(), oldest first.
  [[nodiscard]] const std::vector<Effect>& effects() const { return effects_; }
  /// Every id passed to stopEffect, in call order (unknown ids included).
  [[nodiscard]] const std::vector<int>& stoppedEffects() const { return stopped_; }
  /// True between pauseAll() and resumeAll().
  [[nodiscard]] bool paused() const { return paused_; }
  /// Drops the effect and stop records; volumes, music and the id counter are kept.
  void clearEffects();

 private:
  std::string musicPath_;
  bool musicLoop_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  bool paused_ = false;
  int nextId_ = 1;
  std::vector<Effect> effects_;
  std::vector<int> stopped_;
};

}  // namespace eng
