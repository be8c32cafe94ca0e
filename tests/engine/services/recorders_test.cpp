/*
 * Calls the recording audio and device objects as a game would, then reads back what they kept.
 * Effects, vibrations and URLs pile up in call order, while music and volumes show only the
 * current state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services/device.h"
#include "engine/services/recording_audio.h"

namespace {

TEST(RecordingAudio, RecordsEffectsWithTheEffectsVolumeOfTheirMoment) {
  eng::RecordingAudio audio;
  audio.setEffectsVolume(0.5f);
  const int tap = audio.playEffect("tap button.mp3", false, 1.0f, 0.0f, 1.0f);
  // Changed between the two plays: the first record must still hold 0.5, so the volume is stored
  // with each effect when it starts, not looked up on reading.
  audio.setEffectsVolume(0.25f);
  const int spark = audio.playEffect("particle (7).mp3", true, 1.5f, -0.5f, 0.8f);
  audio.stopEffect(spark);

  ASSERT_EQ(audio.effects().size(), 2u);
  const auto& first = audio.effects()[0];
  const auto& second = audio.effects()[1];
  EXPECT_EQ(first.path, "tap button.mp3");
  EXPECT_FALSE(first.loop);
  EXPECT_FLOAT_EQ(first.effectsVolume, 0.5f);
  EXPECT_EQ(second.path, "particle (7).mp3");
  EXPECT_TRUE(second.loop);
  EXPECT_FLOAT_EQ(second.pitch, 1.5f);
  EXPECT_FLOAT_EQ(second.pan, -0.5f);
  EXPECT_FLOAT_EQ(second.gain, 0.8f);
  EXPECT_FLOAT_EQ(second.effectsVolume, 0.25f);
  EXPECT_GT(tap, 0);
  EXPECT_NE(tap, spark);
  EXPECT_EQ(first.id, tap);
  // Stopping adds the id here but removes nothing from effects(), which still has both entries.
  EXPECT_EQ(audio.stoppedEffects(), std::vector<int>{spark});
}

TEST(RecordingAudio, TracksMusicAndClampsVolumes) {
  eng::RecordingAudio audio;
  audio.playBackgroundMusic("bg.mp3", true);
  EXPECT_EQ(audio.musicPath(), "bg.mp3");
  EXPECT_TRUE(audio.musicLooping());
  audio.stopBackgroundMusic();
  EXPECT_EQ(audio.musicPath(), "");

  // Volumes are held to 0..1, so 7 becomes 1 and -1 becomes 0. NaN compares false with everything,
  // so a plain min/max clamp may let it through.
  const struct { float in, out; } volumes[] = {{0.3f, 0.3f}, {-1.0f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
  for (const auto& v : volumes) {
    audio.setBackgroundMusicVolume(v.in);
    audio.setEffectsVolume(v.in);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), v.out) << v.in;
    EXPECT_FLOAT_EQ(audio.effectsVolume(), v.out) << v.in;
  }
}

TEST(RecordingDevice, RecordsVibrationsAndUrls) {
  eng::RecordingDevice device("/tmp/shots");
  EXPECT_EQ(device.writablePath(), "/tmp/shots/");
  // A slash is added only when absent, never doubled.
  EXPECT_EQ(eng::RecordingDevice("/tmp/shots/").writablePath(), "/tmp/shots/");
  device.vibrate(0.05f);
  device.vibrate(0.2f);
  device.openUrl("market://details?id=org.marblesort");
  EXPECT_EQ(device.vibrationCount(), 2u);
  EXPECT_EQ(device.vibrations(), (std::vector<float>{0.05f, 0.2f}));
  EXPECT_EQ(device.urls(), std::vector<std::string>{"market://details?id=org.marblesort"});
}

}  // namespace
