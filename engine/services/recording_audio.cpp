/*
 * Records what is asked of the audio and passes each request on to output_ when one is set, so the
 * records fill in the same way with or without sound. Volumes are clamped for the record only; the
 * output receives the number as given.
 */
#include "engine/services/recording_audio.h"

#include <algorithm>

namespace eng {
namespace {
// NaN would survive std::clamp, so it is mapped to silence explicitly.
float clampVolume(float v) { return v == v ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

void RecordingAudio::playBackgroundMusic(std::string path, bool loop) {
  // Copied, not moved, because the output still needs the path below.
  musicPath_ = path;
  musicLoop_ = loop;
  if (output_) output_->playBackgroundMusic(std::move(path), loop);
}

void RecordingAudio::stopBackgroundMusic() {
  musicPath_.clear();
  if (output_) output_->stopBackgroundMusic();
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  if (output_) output_->setBackgroundMusicVolume(volume);
}

int RecordingAudio::playEffect(std::string path, bool loop, float pitch, float pan, float gain) {
  // With an output its id is the one that stops the sound; the counter stays in step either way.
  int id = nextId_++;
  if (output_) id = output_->playEffect(path, loop, pitch, pan, gain);
  // The path is used for the output and the count before the next line moves it away. The record
  // also keeps the effects volume in force at this moment, so later volume changes do not alter
  // it.
  ++effectsByPath_[path];
  effects_.push({id, std::move(path), loop, pitch, pan, gain, effectsVolume_});
  return id;
}

void RecordingAudio::stopEffect(int id) {
  stopped_.push(id);
  if (output_) output_->stopEffect(id);
}

void RecordingAudio::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  if (output_) output_->setEffectsVolume(volume);
}

void RecordingAudio::pauseAll() {
  paused_ = true;
  if (output_) output_->pauseAll();
}

void RecordingAudio::resumeAll() {
  paused_ = false;
  if (output_) output_->resumeAll();
}

std::uint64_t RecordingAudio::effectCount(const std::string& path) const {
  const auto it = effectsByPath_.find(path);
  // A path that was never played gives 0 and adds no entry to the map.
  return it == effectsByPath_.end() ? 0 : it->second;
}

void RecordingAudio::clearEffects() {
  // nextId_ is not reset, so the counter goes on from where it was. Music, volumes and the paused
  // state are kept too.
  effects_.clear();
  effectsByPath_.clear();
  stopped_.clear();
}

}  // namespace eng
