// Reading ahead: the images that are not screen-sized and the sound effects, one a call, in the list's
// order; nothing else (fonts, music, particle files, backgrounds), and nothing recorded as heard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/null/null_graphics.h"
#include "engine/core/director.h"
#include "engine/nodes/texture_cache.h"
#include "engine/services/recording_audio.h"
#include "engine/services/services.h"
#include "program/ahead_of_use.h"

namespace {

using Kind = eng::AssetKind;

// An audio output that only notes which effects it was asked to read.
class ReadEffects final : public eng::AudioEngine {
 public:
  void playBackgroundMusic(std::string, bool) override {}
  void stopBackgroundMusic() override {}
  void setBackgroundMusicVolume(float) override {}
  [[nodiscard]] float backgroundMusicVolume() const override { return 0; }
  int playEffect(std::string, bool, float, float, float) override { return 1; }
  // Only this method adds to read. playEffect returns an id and leaves no trace here, so a sound
  // that was played instead of loaded would be absent from the list.
  void loadEffect(const std::string& path) override { read.push_back(path); }
  void stopEffect(int) override {}
  void setEffectsVolume(float) override {}
  [[nodiscard]] float effectsVolume() const override { return 1; }
  std::vector<std::string> read;
};

// The Director, the texture cache and the services outlive a single test, so the fixture sets them
// up and clears them around each one. They are handed pointers to the fixture's members, and
// TearDown drops those before the members are destroyed.
class AheadOfUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Director::reset();
    eng::Director::getInstance()->setGraphics(&graphics_);
    eng::services().setAudio(&audio_);
  }
  void TearDown() override {
    eng::TextureCache::getInstance().clear();
    eng::services().clear();
    eng::Director::reset();
  }
  // Reports 10x10 for whatever path it is asked about, so the test needs no image files. The
  // listed sizes are then the one thing that sets background.png apart from the other images.
  eng::NullGraphics graphics_{[](const std::string&) { return eng::NullGraphics::ImageSize{10, 10, false}; }};
  ReadEffects output_;
  // Holds a reference to output_, so it has to be declared after it.
  eng::RecordingAudio audio_{output_};
};

TEST_F(AheadOfUseTest, ReadsTheSmallerImagesAndTheEffectsOneACallInOrder) {
  // Three of the seven entries qualify: panel.png, tap.mp3 and icon.png. The sound stands between
  // the two images, so reading all images first would fail the checks below.
  const std::vector<GameAsset> assets = {
      {"panel.png", Kind::Image, 620, 700},
      {"background.png", Kind::Image, 768, 1024},
      {"tap.mp3", Kind::Sound},
      {"music.mp3", Kind::Music},
      {"font.ttf", Kind::Font},
      {"burst.plist", Kind::Particles},
      {"icon.png", Kind::Image, 160, 160},
  };
  AheadOfUse ahead(assets);
  eng::TextureCache& cache = eng::TextureCache::getInstance();
  ASSERT_EQ(ahead.left(), 3u);

  EXPECT_TRUE(ahead.readNext());
  EXPECT_TRUE(cache.contains("panel.png"));
  EXPECT_FALSE(cache.contains("icon.png"));
  EXPECT_TRUE(output_.read.empty());

  EXPECT_TRUE(ahead.readNext());
  EXPECT_EQ(output_.read, std::vector<std::string>{"tap.mp3"});
  EXPECT_TRUE(audio_.effects().empty()) << "reading an effect counted as playing it";

  EXPECT_TRUE(ahead.readNext());
  EXPECT_TRUE(cache.contains("icon.png"));
  EXPECT_EQ(ahead.left(), 0u);
  // With nothing left the call returns false, and the checks after it show that it loaded nothing
  // more.
  EXPECT_FALSE(ahead.readNext());
  EXPECT_FALSE(cache.contains("background.png"));
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(output_.read.size(), 1u);
}

}  // namespace
