/*
 * Plays one music track and many short effects through SDL_mixer, and turns into a silent object
 * when the mixer cannot be opened. open_ guards the mixer calls, while volumes are still stored
 * and effect ids still handed out. An effect's path is resolved, loaded once into chunks_ and
 * played on a free channel; channels_ records the id and gain there, so later calls can find the
 * effect or rescale it.
 */
#include "engine/backend/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/backend/sdl/alsa_messages.h"
#include "engine/core/log.h"

namespace eng {
namespace {
constexpr int kChannels = 32;

// NaN is caught first because std::clamp would return it unchanged, and rounding it to an integer
// has no defined result.
float clamp01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }
}  // namespace

SdlAudio::SdlAudio(PathResolver resolve) : resolve_(std::move(resolve)) {
  // Without a sound card our one warning below says so; ALSA's own lines go to the debug log.
  routeAlsaMessagesToLog();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarningf("audio: no sound (%s)", SDL_GetError());
    return;
  }
  // MP3 and OGG decoders are loaded on demand; a missing one only fails the files that need it.
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    logWarningf("audio: no sound (%s)", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  // Sized by what the mixer really allocated, so an index into channels_ is also a mixer channel
  // number.
  channels_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kChannels)));
  Mix_VolumeMusic(mixVolume(musicVolume_));
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Playback stops before the music and chunks are freed, and both are freed while the mixer is
  // still open.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  for (auto& [path, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Maps 0..1 to the mixer's 0..128: gain 0.5 at effects volume 0.5 gives 0.25, so 32.
int SdlAudio::mixVolume(float v) { return static_cast<int>(std::lround(clamp01(v) * MIX_MAX_VOLUME)); }

void SdlAudio::logOnce(const std::string& key, LogLevel level, const std::string& line) {
  if (logged_.insert(key).second) logLine(level, line);
}

std::string SdlAudio::resolve(const std::string& path) const {
  std::error_code ec;
  // The error_code overload keeps a failed file check from throwing; the name then goes to the
  // resolver.
  if (!resolve_ || std::filesystem::is_regular_file(path, ec)) return path;
  std::string p = resolve_(path);
  return p.empty() ? path : p;
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(resolve(path).c_str());
  if (!c)
    logOnce(path, LogLevel::Warning, strformat("audio: effect '%s' not loaded: %s", path.c_str(), Mix_GetError()));
  // A failure is cached too, so a missing file is tried (and logged) once.
  chunks_.emplace(path, c);
  return c;
}

void SdlAudio::playBackgroundMusic(std::string path, bool loop) {
  if (!open_) return;
  // The old track is freed before the new one loads, so a failed load leaves silence, and
  // replaying the same path starts it over.
  stopBackgroundMusic();
  music_ = Mix_LoadMUS(resolve(path).c_str());
  if (!music_) {
    // The prefix keeps this key apart from the one chunk() uses for the same path, so each failure
    // gets its own line.
    logOnce("music:" + path, LogLevel::Warning,
            strformat("audio: music '%s' not loaded: %s", path.c_str(), Mix_GetError()));
    return;
  }
  Mix_VolumeMusic(mixVolume(musicVolume_));
  if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
    logErrorf("audio: music '%s' not played: %s", path.c_str(), Mix_GetError());
}

void SdlAudio::stopBackgroundMusic() {
  if (!open_ || !music_) return;
  Mix_HaltMusic();
  Mix_FreeMusic(music_);
  music_ = nullptr;
}

void SdlAudio::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clamp01(volume);
  if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

bool SdlAudio::musicPlaying() const { return open_ && music_ && Mix_PlayingMusic() != 0; }

int SdlAudio::playEffect(std::string path, bool loop, float pitch, float pan, float gain) {
  // Taken before anything can fail: a call that plays nothing still returns a fresh id, which
  // stopEffect() later ignores.
  const int id = nextId_++;
  if (!open_) return id;
  if (pitch != 1.f)
    logOnce("pitch", LogLevel::Info, "audio: effect pitch is not supported; effects play at their own rate");
  Mix_Chunk* c = chunk(path);
  if (!c) return id;
  const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || ch >= static_cast<int>(channels_.size())) return id;  // every channel busy: dropped
  // Overwrites the finished effect's record, so its old id no longer matches this channel.
  channels_[static_cast<std::size_t>(ch)] = {id, clamp01(gain)};
  Mix_Volume(ch, mixVolume(clamp01(gain) * effectsVolume_));
  pan = std::isnan(pan) ? 0.f : std::clamp(pan, -1.f, 1.f);
  // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, pan 0 gives 255 on
  // both.
  const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.f, 1.f - pan)));
  const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.f, 1.f + pan)));
  Mix_SetPanning(ch, left, right);  // 255/255 also clears what the channel's previous effect set
  return id;
}

int SdlAudio::channelOf(int id) const {
  if (id <= 0) return -1;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    // A channel keeps the id of the last effect started on it; a finished one may still match.
    if (channels_[i].id == id && Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
  }
  return -1;
}

void SdlAudio::stopEffect(int id) {
  if (!open_) return;
  const int ch = channelOf(id);
  if (ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudio::setEffectsVolume(float volume) {
  effectsVolume_ = clamp01(volume);
  if (!open_) return;
  // Channels with id 0 have never played an effect; the others are recomputed from their own gain,
  // so repeated changes do not accumulate.
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].id != 0) Mix_Volume(static_cast<int>(i), mixVolume(channels_[i].gain * effectsVolume_));
}

int SdlAudio::mixerVolumeOf(int id) const {
  if (!open_) return -1;
  const int ch = channelOf(id);
  // A volume of -1 asks the mixer for the current value without changing it.
  return ch < 0 ? -1 : Mix_Volume(ch, -1);
}

void SdlAudio::pauseAll() {
  if (!open_) return;
  Mix_Pause(-1);
  Mix_PauseMusic();
}

void SdlAudio::resumeAll() {
  if (!open_) return;
  Mix_Resume(-1);
  Mix_ResumeMusic();
}

}  // namespace eng
