// SDL_mixer audio on the dummy audio driver (real mixer, no sound card), the no-device path, and the
// desktop device.
#include <SDL2/SDL_mixer.h>

#include <cstdio>
#include <fstream>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_device.h"
#include "sdl_fixture.h"

using namespace eng;

namespace {

// A mono 16-bit WAV of `seconds` of a quiet square wave.
void writeWav(const std::string& path, double seconds) {
  const int rate = 22050;
  const auto samples = static_cast<std::uint32_t>(rate * seconds);
  // Mono 16-bit means two bytes a sample: half a second is 11025 samples, 22050 bytes.
  const std::uint32_t dataBytes = samples * 2;
  std::ofstream f(path, std::ios::binary);
  // Both helpers write the integer's bytes as they lie in memory. RIFF fields are little-endian,
  // so the file is right on a little-endian host.
  const auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8, plus the samples.
  u32(36 + dataBytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(dataBytes);
  // The sign flips every 50 samples, so a full wave takes 100, about 220 Hz at this rate. The cast
  // keeps the bit pattern of -2000.
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i / 50) % 2 ? 2000 : -2000));
}

class AudioTest : public ::testing::Test {
 protected:
  // The drivers are chosen here because each test builds its own SdlAudio afterwards, in its body.
  void SetUp() override {
    sdltest::useDummyDrivers();
    writeWav(tmp_.file("tick.wav"), 0.5);
    writeWav(tmp_.file("theme.wav"), 2.0);
  }
  sdltest::TempDir tmp_;
};

TEST_F(AudioTest, EffectVolumeIsGainTimesEffectsVolumeAndFollowsItWhilePlaying) {
  SdlAudio audio;
  ASSERT_TRUE(audio.available());
  // Looped, so the half-second sound cannot run out before its volume is read.
  const int a = audio.playEffect(tmp_.file("tick.wav"), true, 1.f, 0.f, 0.5f);
  const int b = audio.playEffect(tmp_.file("tick.wav"), true, 1.f, -1.f, 1.f);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
  // Gain 0.5 × effects volume 1 × 128, the mixer's maximum.
  EXPECT_EQ(audio.mixerVolumeOf(a), 64);
  EXPECT_EQ(audio.mixerVolumeOf(b), MIX_MAX_VOLUME);

  audio.setEffectsVolume(0.5f);  // re-scales what already plays
  // 0.5 × 0.5 × 128 = 32.
  EXPECT_EQ(audio.mixerVolumeOf(a), 32);
  EXPECT_EQ(audio.mixerVolumeOf(b), 64);
  const int c = audio.playEffect(tmp_.file("tick.wav"), true, 1.f, 0.5f, 1.f);
  EXPECT_EQ(audio.mixerVolumeOf(c), 64);

  audio.setEffectsVolume(3.f);  // clamped
  EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.f);
  // Back to 64, not 32: the volume is worked out from the effect's own gain each time, so earlier
  // changes don't pile up.
  EXPECT_EQ(audio.mixerVolumeOf(a), 64);

  audio.stopEffect(a);
  // -1 stands for an id that has nothing playing.
  EXPECT_EQ(audio.mixerVolumeOf(a), -1);
  EXPECT_EQ(audio.mixerVolumeOf(b), MIX_MAX_VOLUME);
  audio.stopEffect(a);      // again: ignored
  audio.stopEffect(12345);  // unknown: ignored
}

TEST_F(AudioTest, MusicLoopsAtItsVolumeUntilStopped) {
  SdlAudio audio;
  ASSERT_TRUE(audio.available());
  audio.setBackgroundMusicVolume(0.25f);
  audio.playBackgroundMusic(tmp_.file("theme.wav"), true);
  EXPECT_TRUE(audio.musicPlaying());
  // Passing -1 to Mix_VolumeMusic reads the volume without changing it; 0.25 × 128 = 32.
  EXPECT_EQ(Mix_VolumeMusic(-1), 32);
  audio.setBackgroundMusicVolume(-1.f);
  EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.f);
  EXPECT_EQ(Mix_VolumeMusic(-1), 0);
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.musicPlaying());
  audio.stopBackgroundMusic();  // nothing playing: no-op
}

TEST_F(AudioTest, NamesResolveThroughTheLocatorAndMissingFilesLogOnce) {
  SdlAudio audio([this](const std::string& n) { return tmp_.file(n); });
  sdltest::LogCapture log;
  const int ok = audio.playEffect("tick.wav", true, 1.f, 0.f, 1.f);
  EXPECT_EQ(audio.mixerVolumeOf(ok), MIX_MAX_VOLUME);
  // A file that cannot be found still uses up an id, so callers get a fresh one each time, with
  // nothing playing under it.
  const int a = audio.playEffect("gone.mp3", false, 1.f, 0.f, 1.f);
  const int b = audio.playEffect("gone.mp3", false, 1.f, 0.f, 1.f);
  EXPECT_GT(b, a);
  EXPECT_EQ(audio.mixerVolumeOf(a), -1);
  audio.playBackgroundMusic("gone_music.mp3", true);
  audio.playBackgroundMusic("gone_music.mp3", true);
  EXPECT_FALSE(audio.musicPlaying());
  EXPECT_EQ(log.count("gone.mp3"), 1);
  EXPECT_EQ(log.count("gone_music.mp3"), 1);
  // Two different pitches other than 1 share a single log line.
  audio.playEffect("tick.wav", false, 1.5f, 0.f, 1.f);
  audio.playEffect("tick.wav", false, 0.5f, 0.f, 1.f);
  EXPECT_EQ(log.count("pitch"), 1);
}

TEST_F(AudioTest, NoAudioDeviceIsOneLineAndSilence) {
  // Replaces the dummy driver SetUp chose, and has to come before the SdlAudio below is built. The
  // log capture also starts first, to catch the line written on construction.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  sdltest::LogCapture log;
  {
    // The inner scope destroys the audio while the log is still captured, so the last count covers
    // its destruction too.
    SdlAudio audio;
    EXPECT_FALSE(audio.available());
    EXPECT_EQ(log.lines.size(), 1u);
    audio.playBackgroundMusic(tmp_.file("theme.wav"), true);
    const int id = audio.playEffect(tmp_.file("tick.wav"), true, 1.f, 0.f, 1.f);
    EXPECT_GT(id, 0);
    audio.stopEffect(id);
    audio.setEffectsVolume(0.3f);
    audio.setBackgroundMusicVolume(0.6f);
    // Volumes are remembered even with no device to apply them to.
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.6f);
    audio.pauseAll();
    audio.resumeAll();
    EXPECT_FALSE(audio.musicPlaying());
  }
  EXPECT_EQ(log.lines.size(), 1u);
  // The environment belongs to the whole process, so the dummy drivers are put back for whatever
  // runs next.
  sdltest::useDummyDrivers();
}

TEST(SdlDeviceTest, WritablePathVibrationsAndDataFolder) {
  sdltest::TempDir tmp;
  SdlDevice given(tmp.path());
  EXPECT_EQ(given.writablePath(), tmp.path() + "/");
  given.vibrate(0.1f);
  // A vibration of zero length is counted like any other.
  given.vibrate(0.f);
  EXPECT_EQ(given.vibrationCount(), 2u);

  // Without a folder, the game's data folder beside the default save file (kept inside the temp dir
  // here), and not made until something is written there: no empty folder on the player's disk.
  setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  SdlDevice pref;
  EXPECT_EQ(pref.writablePath(), tmp.path() + "/marblesort/");
  EXPECT_FALSE(std::filesystem::exists(pref.writablePath()));
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
