#include "engine/services/recording_audio.h"

#include <algorithm>

namespace eng {
namespace {
// NaN would survive std::clamp, so it is mapped to silence explicitly.
float clampVolume(float v) { return v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void RecordingAudio::playBackgroundMusic(std::string path, bool loop) {
  musicPath_ = std::move(path);
  musicLoop_ = loop;
}

void RecordingAudio::stopBackgroundMusic() { musicPath_.clear(); }

void RecordingAudio::setBackgroundMusicVolume(float volume) { musicVolume_ = clampVolume(volume); }

int RecordingAudio::playEffect(std::string path, bool loop, float pitch, float pan, float gain) {
  const int id = nextId_++;
  effects_.push_back({id, std::move(path), loop, pitch, pan, gain, effectsVolume_});
  return id;
}

void RecordingAudio::stopEffect(int id) { stopped_.push_back(id); }

void RecordingAudio::setEffectsVolume(float volume) { effectsVolume_ = clampVolume(volume); }

void RecordingAudio::clearEffects() {
  effects_.clear();
  stopped_.clear();
}

}  // namespace eng
