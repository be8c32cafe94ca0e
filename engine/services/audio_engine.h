#pragma once
// AudioEngine is what the game calls to make sound: one background music track and any number of short
// effects. Backends implement it (SDL_mixer for the real game, RecordingAudio for tests and the state
// dump); the backend that creates one owns it and installs a non-owning pointer in eng::services().
// Paths are asset paths as resolved by AssetLocator; volumes are linear gains in 0..1, and
// implementations clamp values outside that range.
#include <string>

namespace eng {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  /// Starts `path` as the music track, replacing any current one; `loop` repeats it until stopped.
  virtual void playBackgroundMusic(std::string path, bool loop) = 0;
  /// Stops the music track; a no-op when none plays.
  virtual void stopBackgroundMusic() = 0;
  /// Sets the music volume, 0..1 (clamped); kept across tracks.
  virtual void setBackgroundMusicVolume(float volume) = 0;
  /// The music volume last set, 0..1.
  [[nodiscard]] virtual float backgroundMusicVolume() const = 0;

  /// Plays effect `path` once (or until stopped when `loop`); `pitch` is a playback rate (1 = as
  /// recorded), `pan` -1 (left) .. 1 (right), `gain` 0..1 on top of the effects volume. Returns an id
  /// for stopEffect, valid until the effect ends; ids are positive and never reused in a run.
  virtual int playEffect(std::string path, bool loop, float pitch, float pan, float gain) = 0;
  /// Reads effect `path` now, without playing it, so that its first play does not wait for it; a no-op
  /// unless a backend reads its effects.
  virtual void loadEffect(const std::string& path) { (void)path; }
  /// Stops the effect with `id`; unknown or finished ids are ignored.
  virtual void stopEffect(int id) = 0;
  /// Sets the volume applied to every effect, 0..1 (clamped), including those already playing.
  virtual void setEffectsVolume(float volume) = 0;
  /// The effects volume last set, 0..1.
  [[nodiscard]] virtual float effectsVolume() const = 0;

  /// Pauses music and effects while the game is in the background; a no-op unless a backend needs it.
  virtual void pauseAll() {}
  /// Resumes what pauseAll() paused; a no-op unless a backend needs it.
  virtual void resumeAll() {}
};

}  // namespace eng
