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
  std::string noticeText() const {
    eng::Node* n = eng::Director::getInstance()->getRunningScene()->getChildByName(save_notice::kName);
    std::string text;
    if (!n) return text;
    for (eng::Node* c : n->getChildren())
      if (auto* label = dynamic_cast<eng::Label*>(c)) text += (text.empty() ? "" : " / ") + label->getString();
    return text;
  }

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

// The notice as a store that answers later reports to it: writes on their way are not a failure; a refusal
// with a long reason is told with all of it on the plate; what was set aside is told once.
TEST_F(SaveNoticeTest, WritesOnTheirWayAreNotAFailure) {
  game->advance(1.1);
  eng::KeyValueStore::Status st{"", {"LevelOpen"}};
  st.confirming = true;
  save_notice::afterWrite(st);
  EXPECT_EQ(noticeText(), "");
  st.confirming = false;  // nothing on its way, and still unsaved
  save_notice::afterWrite(st);
  EXPECT_EQ(noticeText().rfind(save_notice::kCannotSave, 0), 0u) << noticeText();
}

TEST_F(SaveNoticeTest, ALongReasonIsToldWholeOnThePlate) {
  game->advance(1.1);
  std::string why = "cannot save to this browser:";
  while (why.size() < 400) why += " it does not let this page keep data";
  save_notice::afterWrite({why, {"LevelOpen"}});
  eng::Node* plate = eng::Director::getInstance()->getRunningScene()->getChildByName(save_notice::kName);
  ASSERT_NE(plate, nullptr);
  const eng::Rect box = plate->getBoundingBox();
  int lines = 0;
  for (eng::Node* c : plate->getChildren()) {
    auto* label = dynamic_cast<eng::Label*>(c);
    if (!label) continue;
    ++lines;
    // The label is as tall as its text wrapped to its width: nothing of it is cut at a box.
    eng::TextStyle wrapped = label->style();
    wrapped.box = {label->getContentSize().width, 0};
    const auto whole = eng::Director::getInstance()->graphics()->renderText(label->getString(), wrapped);
    EXPECT_GE(label->getContentSize().height, static_cast<float>(whole->height())) << label->getString();
    const eng::Rect r = c->getBoundingBox();  // in the plate's space
    EXPECT_GE(r.minY(), 0.f) << label->getString();
    EXPECT_LE(r.maxY(), box.size.height) << label->getString();
    EXPECT_GE(r.minX(), 0.f);
    EXPECT_LE(r.maxX(), box.size.width);
  }
  EXPECT_EQ(lines, 2);
  EXPECT_LE(box.maxY(), 1024.f) << "the plate runs off the top of the screen";
}

TEST_F(SaveNoticeTest, WhatWasSetAsideIsToldOnce) {
  game->advance(1.1);
  eng::KeyValueStore::Status st;
  st.setAside = "1 damaged entry";
  save_notice::afterWrite(st);
  EXPECT_EQ(noticeText(), std::string(save_notice::kSetAside) + " / " + save_notice::kSetAsideReason);
  game->advance(save_notice::kShownFor + 0.1);
  save_notice::afterWrite(st);
  EXPECT_EQ(noticeText(), "") << "told again";
}

}  // namespace
