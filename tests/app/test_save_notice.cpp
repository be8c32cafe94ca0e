// When progress stops reaching the disk the player is told, once, in the game's look, and told again once
// it is saved again; the game plays on and the unlock is kept in memory meanwhile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "automation/game_harness.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "engine/services/key_value_store.h"
#include "engine/services/sqlite_store.h"
#include "shell/save_notice.h"
#include "shell/store_keys.h"
#include "tests/support/notice_text.h"

namespace fs = std::filesystem;

namespace {

class SaveNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "save-notice-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    folder = root / "saves";
    GameHarness::Options o;
    o.storePath = (folder / "store.sqlite").string();
    game = std::make_unique<GameHarness>(o);
  }
  void TearDown() override {
    game.reset();
    fs::remove_all(root);
  }
  // The save folder can no longer be written: a file stands where it was (even root cannot make it then).
  void takeTheFolderAway() {
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
  }
  void giveTheFolderBack() { fs::remove(folder); }

  // Every line of the notice on screen, joined by " / "; empty when there is none.
  std::string noticeText() const { return testsupport::noticeText(save_notice::kName); }

  fs::path root, folder;
  std::unique_ptr<GameHarness> game;
};

TEST_F(SaveNoticeTest, AFailedSaveIsToldOnceWithItsReasonAndTheRecoveryToo) {
  game->advance(1.1);
  EXPECT_EQ(noticeText(), "");
  takeTheFolderAway();
  EXPECT_FALSE(storeSetInt(keys::LevelOpen, 5));
  const std::string told = noticeText();
  EXPECT_EQ(told.rfind(save_notice::kCannotSave, 0), 0u) << told;
  EXPECT_NE(told.find(folder.string()), std::string::npos) << "the reason names the save file: " << told;
  EXPECT_EQ(storeGetInt(keys::LevelOpen), 5) << "kept in memory: the game plays on";
  EXPECT_FALSE(game->platform().store().status().saved());

  game->advance(save_notice::kShownFor + 0.1);
  EXPECT_EQ(noticeText(), "") << "a short-lived notice";
  EXPECT_FALSE(storeSetInt(keys::SelectedBall, 2));
  EXPECT_EQ(noticeText(), "") << "told once, not on every write";

  giveTheFolderBack();
  EXPECT_TRUE(storeSetInt(keys::SelectedBall, 1));
  EXPECT_EQ(noticeText(), save_notice::kSavedAgain);
  EXPECT_TRUE(game->platform().store().status().saved());
  EXPECT_EQ(eng::openSqliteStore((folder / "store.sqlite").string()).store->getInt(keys::LevelOpen), 5)
      << "the write kept in memory reached the disk with the next one";
}

}  // namespace
