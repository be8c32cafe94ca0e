#pragma once
// The desktop AudioEngine over SDL_mixer: one music track (MP3, OGG, WAV...) and short effects on mixer
// channels. An effect's volume is its gain × the effects volume; changing the effects volume re-scales
// the effects already playing. Pitch is not supported by SDL_mixer: effects always play at their recorded
// rate (a pitch other than 1 is logged once). A missing file, or a machine with no audio device, gives one
// log line and silence, never a crash.
//
// Ownership: owns the mixer (opened in the constructor, closed in the destructor), the loaded chunks
// (cached by path for its whole life) and the current music. The program installs a non-owning pointer
// in eng::services() and removes it before destroying this.
#include <SDL2/SDL_mixer.h>

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/audio_engine.h"

namespace eng {

class SdlAudio final : public AudioEngine {
 public:
  /// Asset name to file path for names that are not already a readable path; may be empty.
  using PathResolver = std::function<std::string(const std::string& name)>;

  explicit SdlAudio(PathResolver resolve = {});
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void playBackgroundMusic(std::string path, bool loop) override;
  void stopBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  [[nodiscard]] float backgroundMusicVolume() const override { return musicVolume_; }
  int playEffect(std::string path, bool loop, float pitch, float pan, float gain) override;
  void loadEffect(const std::string& path) override {
    if (open_) (void)chunk(path);
  }
  void stopEffect(int id) override;
  void setEffectsVolume(float volume) override;
  [[nodiscard]] float effectsVolume() const override { return effectsVolume_; }
  void pauseAll() override;
  void resumeAll() override;

  /// False when no audio device could be opened (everything is silent).
  [[nodiscard]] bool available() const { return open_; }
  /// The mixer volume (0..MIX_MAX_VOLUME) the effect `id` plays at now; -1 when it is not playing.
  [[nodiscard]] int mixerVolumeOf(int id) const;
  /// True while the music track plays.
  [[nodiscard]] bool musicPlaying() const;

 private:
  struct Channel {
    int id = 0;
    float gain = 1;
  };
  std::string resolve(const std::string& path) const;
  Mix_Chunk* chunk(const std::string& path);
  int channelOf(int id) const;
  static int mixVolume(float v);
  void logOnce(const std::string& key, LogLevel level, const std::string& line);

  PathResolver resolve_;
  bool open_ = false;
  float musicVolume_ = 1;
  float effectsVolume_ = 1;
  int nextId_ = 1;
  Mix_Music* music_ = nullptr;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::vector<Channel> channels_;
  std::set<std::string> logged_;
};

}  // namespace eng
