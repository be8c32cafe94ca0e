#pragma once
// RecordingAudio is the AudioEngine every platform installs for the game: it remembers every call, so a
// test or the state dump can tell what the game asked to hear, and passes each call on to an output when
// it has one (the desktop's mixer); without one it makes no sound (headless runs, tests). It owns its
// records: counts (in all and by effect) and a window of the recent calls, so a long session stays flat
// (clearEffects() drops them). It does not own the output, which must outlive it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/recent_record.h"
#include "engine/services/audio_engine.h"

namespace eng {

class RecordingAudio final : public AudioEngine {
 public:
  /// Silent: nothing but the records.
  RecordingAudio() = default;
  /// Records every call and plays it through `output`; effect ids are the output's.
  explicit RecordingAudio(AudioEngine& output) : output_(&output) {}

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
  /// Passed on, and not recorded: nothing was heard.
  void loadEffect(const std::string& path) override {
    if (output_) output_->loadEffect(path);
  }
  void stopEffect(int id) override;
  void setEffectsVolume(float volume) override;
  [[nodiscard]] float effectsVolume() const override { return effectsVolume_; }
  void pauseAll() override;
  void resumeAll() override;

  /// The music track playing now, empty when none (stopped or never started).
  [[nodiscard]] const std::string& musicPath() const { return musicPath_; }
  /// Whether the current (or last) music track was started looping.
  [[nodiscard]] bool musicLooping() const { return musicLoop_; }
  /// The recent effects played since construction or clearEffects(), oldest first (see RecentRecord).
  [[nodiscard]] const std::vector<Effect>& effects() const { return effects_.recent(); }
  /// How many effects were played since construction or clearEffects(), in all and of one path.
  [[nodiscard]] std::uint64_t effectCount() const { return effects_.count(); }
  [[nodiscard]] std::uint64_t effectCount(const std::string& path) const;
  /// The recent ids passed to stopEffect, in call order (unknown ids included).
  [[nodiscard]] const std::vector<int>& stoppedEffects() const { return stopped_.recent(); }
  /// True between pauseAll() and resumeAll().
  [[nodiscard]] bool paused() const { return paused_; }
  /// Drops the effect and stop records; volumes, music and the id counter are kept.
  void clearEffects();
  /// The engine calls are passed on to; null when silent.
  [[nodiscard]] AudioEngine* output() const { return output_; }

 private:
  AudioEngine* output_ = nullptr;
  std::string musicPath_;
  bool musicLoop_ = false;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  bool paused_ = false;
  int nextId_ = 1;
  RecentRecord<Effect> effects_;
  std::map<std::string, std::uint64_t> effectsByPath_;
  RecentRecord<int> stopped_;
};

}  // namespace eng
