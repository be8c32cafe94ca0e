// When progress stops reaching the disk the player is told, once, in the game's look, and told again once
// it is saved again; the game plays on and the unlock is kept in memory meanwhile.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "automation/game_harness.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/services/key_value_store.h"
#include "engine/services/sqlite_store.h"
#include "platform/desktop/sim_ad_network.h"
#include "screens/level_complete/level_complete.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"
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

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The save file swapped, while a level is played, for something that is not a save of this game: the level is
// won and the next one played with every value the game held (the theme too, so the next board has its
// balls), the player is told once, what now lies at the path is never touched, and once it goes the next
// write saves every value again.
TEST(SaveFileReplaced, ThePlayGoesOnWithEveryValueAndTheThingAtThePathIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> put;
    std::function<std::string(const fs::path&)> look;
  };
  const auto exec = [](const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); },
       [](const fs::path& p) { return std::to_string(fs::is_directory(p / "inside")); }},
      {"another program's database",
       [&](const fs::path& p) { exec(p, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);"); }, bytesOf},
      {"a text file", [](const fs::path& p) { std::ofstream(p) << "my notes\n"; }, bytesOf},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       [](const fs::path& p) { return std::to_string(fs::is_fifo(p)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tmpl = (fs::temp_directory_path() / "save-replaced-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path root = tmpl, store = root / "store.sqlite";
    save_notice::reset();
    GameHarness::Options o;
    o.storePath = store.string();
    o.beforeLaunch = [](eng::HeadlessPlatform& p) {
      p.store().setBool(keys::FirstTimeLaunch, true);
      p.store().setInt(keys::LevelOpen, 50);
      p.store().setInt(keys::SelectedBall, 2);
      p.store().setBool(keys::ThemeUnLock1, true);
    };
    auto game = std::make_unique<GameHarness>(o);
    SelectedLevel = 3;
    eng::Director::getInstance()->replaceScene(PlayArea::createScene());
    game->step();
    ASSERT_TRUE(game->waitForInput());

    fs::rename(store, root / "moved.sqlite");
    c.put(store);
    const std::string before = c.look(store);
    ASSERT_TRUE(game->tapControl("skip"));
    game->advance(0.2);
    ASSERT_TRUE(game->sim()->grantReward());
    ASSERT_TRUE(game->sim()->closeFullScreen());
    game->advance(1.5);
    ASSERT_EQ(game->popupCount<LevelComplete>(), 1);
    const eng::Node* notice = eng::Director::getInstance()->getRunningScene()->getChildByName(save_notice::kName);
    EXPECT_NE(notice, nullptr) << "the player is told";
    EXPECT_EQ(storeGetInt(keys::LevelOpen), 50) << "the raise to 4 never lowers the level the game held";
    EXPECT_EQ(storeGetInt(keys::SelectedBall), 2);
    EXPECT_TRUE(storeGetBool(keys::ThemeUnLock1));

    ASSERT_TRUE(game->tapControl("next"));
    game->advance(1.0);
    PlayArea* next = game->screen<PlayArea>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->ballSpriteAt(1)->texture(), nullptr);
    EXPECT_EQ(next->ballSpriteAt(1)->texture()->source.rfind("PA_Ball_2_", 0), 0u)
        << next->ballSpriteAt(1)->texture()->source;
    EXPECT_EQ(c.look(store), before);

    std::error_code ec;
    fs::remove_all(store, ec);
    EXPECT_TRUE(storeSetBool(keys::ThemeUnLock2, true));
    EXPECT_TRUE(game->platform().store().status().saved()) << game->platform().store().status().lastError;
    game.reset();
    auto saved = eng::openSqliteStore(store.string()).store;
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getInt(keys::LevelOpen), 50);
    EXPECT_EQ(saved->getInt(keys::SelectedBall), 2);
    EXPECT_TRUE(saved->getBool(keys::ThemeUnLock1));
    EXPECT_TRUE(saved->getBool(keys::ThemeUnLock2));
    saved.reset();
    fs::remove_all(root);
  }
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
