// The controls around the board: replay, the back button and the back key, the undo label and the caption,
// the banner and its cover, skipping a level by rewarded video, and the board section of the state dump.
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "platform/desktop/sim_ad_network.h"
#include "platform/obj_class.h"
#include "program/dump/board_dump.h"
#include "program/dump/dump_sections.h"
#include "screens/exit_popup/exit_popup.h"
#include "screens/level_complete/level_complete.h"
#include "tests/screens/play/play_fixture.h"

namespace {

using Controls = PlayFixture;

TEST_F(Controls, LabelsAndCover) {
  PlayArea* p = startLevel(27);
  for (const char* name : {"back", "replay", "undo", "skip"}) EXPECT_TRUE(harness().controlRect(name)) << name;
  eng::Label* count = p->getUndoCountLabel();
  EXPECT_EQ(count->getString(), "3");
  EXPECT_EQ(count->getParent(), p->getUndoButton());
  EXPECT_EQ(count->getPosition(), (eng::Vec2{70, 31}));
  EXPECT_EQ(count->getColor(), (eng::Color3B{0, 0, 0}));
  EXPECT_EQ(count->getFontSize(), 30.f);
  EXPECT_EQ(p->getLevelLabel()->getString(), "L-27");
  EXPECT_EQ(p->getLevelLabel()->getPosition(), (eng::Vec2{385, 994 + ScreenLayer::kBannerPlateRise * 0.8f}));
  EXPECT_EQ(p->getBackPanel()->getPosition(), (eng::Vec2{385, 994}));
  EXPECT_FLOAT_EQ(p->getUndoButton()->getScaleY(), 0.8f);
  EXPECT_EQ(p->getAdCover()->getRotation(), 180.f);
  EXPECT_EQ(p->getAdCover()->getGlobalZOrder(), 3.0f);
  EXPECT_TRUE(p->getAdCover()->isVisible());
  EXPECT_EQ(p->getBoardLayer()->getLocalZOrder(), 2);
}

TEST_F(Controls, ReplayStartsTheLevelAgainAtOnce) {
  PlayArea* first = startLevel(3);
  const std::vector<int> deal = dealOrder();
  tapTubeAndWait(1);
  tapTubeAndWait(4);
  tapTubeAndWait(1);  // a ball is up when replay is tapped
  ASSERT_TRUE(harness().tapControl("replay"));
  PlayArea* second = play();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(harness().inputEnabled());
  EXPECT_EQ(dealOrder(), deal);
  EXPECT_EQ(second->getHistoryTop(), 0);
  EXPECT_FALSE(second->isLifted());
  EXPECT_EQ(second->getUndoCountLabel()->getString(), "3");
  EXPECT_TRUE(harness().waitForInput());
}

TEST_F(Controls, BackButtonOpensTheExitPopupOverTheBoard) {
  PlayArea* p = startLevel(3);
  harness().advance(1.0);  // past the screen's own KeyBackOn (2.0 s after it started)
  tapTubeAndWait(1);
  ASSERT_TRUE(harness().tapControl("back"));
  EXPECT_EQ(harness().popupCount<Exit_Popup>(), 0);  // after the press animation
  harness().advance(0.2);
  EXPECT_EQ(harness().popupCount<Exit_Popup>(), 1);
  EXPECT_EQ(play(), p);
  EXPECT_TRUE(p->isLifted());
  // The play screen's key listener is off while the popup is up: the back key changes no scene.
  harness().waitForInput();
  harness().back();
  harness().step();
  EXPECT_EQ(harness().sceneName(), "PlayArea");
}

TEST_F(Controls, WithTheExitPopupUpTheBackKeyNeverLeavesTheLevelWheneverThePopupWasOpened) {
  // Opened in the level's first two seconds, the screen's own KeyBackOn (2.0 s after it started) falls while
  // the popup is up: it must not give the play screen the back key under the popup.
  for (double wait : {0.0, 1.0}) {
    SCOPED_TRACE(wait);
    startLevel(3);
    harness().advance(wait);
    ASSERT_TRUE(harness().tapControl("back"));
    harness().advance(0.25);
    ASSERT_EQ(harness().popupCount<Exit_Popup>(), 1);
    harness().advance(2.0);  // past the screen's KeyBackOn and the popup's own lock
    harness().back();
    harness().advance(0.6);
    EXPECT_EQ(harness().sceneName(), "PlayArea");
    EXPECT_EQ(harness().popupCount<Exit_Popup>(), 1);
  }
}

TEST_F(Controls, BackKeyGoesStraightToTheLevelSelectScreen) {
  startLevel(3);
  tapTubeAndWait(1);
  harness().back();
  EXPECT_EQ(harness().sceneName(), "LevelScreen");
}

TEST_F(Controls, BannerIsShownOnceItCanBe) {
  PlayArea* p = startLevel(3);
  EXPECT_FALSE(p->isScheduled("BannerShow"));
  EXPECT_TRUE(harness().sim()->bannerVisible());
  EXPECT_TRUE(p->getAdCover()->isVisible());
}

class NoAdsControls : public PlayFixture {
 protected:
  NoAdsControls() : PlayFixture(noAds()) {}
  static GameHarness::Options noAds() {
    GameHarness::Options o;
    o.simMode = 0;
    return o;
  }
};

TEST_F(NoAdsControls, BannerKeepsAskingWhileNoneLoads) {
  PlayArea* p = startLevel(3);
  harness().advance(1.0);
  EXPECT_TRUE(p->isScheduled("BannerShow"));
  EXPECT_FALSE(harness().sim()->bannerVisible());
}

class Skip : public PlayFixture {
 protected:
  /// Taps skip and lets the press animation end: the request is made and the wait begins.
  void requestSkip() {
    ASSERT_TRUE(harness().tapControl("skip"));
    harness().advance(0.2);
    ASSERT_EQ(harness().sim()->fullScreenShowing(), "rewarded");
  }
  void lateReward() {
    ASSERT_NE(ObjClass::current(), nullptr);
    ObjClass::current()->onRewardGranted("rewarded", SimAdNetwork::kRewardName, SimAdNetwork::kRewardAmount);
  }
  int popups() { return harness().popupCount<LevelComplete>(); }
};

TEST_F(Skip, TheBackKeyDuringTheVideoIsTheVideosAndTheRewardIsKept) {
  startLevel(3);
  requestSkip();
  harness().back();  // in the countdown: the video can't be closed yet, and the game underneath sees nothing
  harness().advance(0.5);
  EXPECT_EQ(harness().sceneName(), "PlayArea");
  EXPECT_EQ(harness().sim()->fullScreenShowing(), "rewarded");
  harness().advance(SimAdNetwork::kRewardCountdownSeconds);
  harness().back();  // granted: the back key closes it, as its close button would
  EXPECT_TRUE(harness().sim()->fullScreenShowing().empty());
  harness().advance(1.5);
  EXPECT_EQ(harness().sceneName(), "PlayArea");
  EXPECT_EQ(popups(), 1);
}

TEST_F(Skip, RewardInTimeBringsThePopup) {
  startLevel(3);
  requestSkip();
  harness().advance(1.0);
  EXPECT_EQ(popups(), 0);
  ASSERT_TRUE(harness().sim()->grantReward());
  harness().step();
  harness().step();
  EXPECT_EQ(popups(), 1);
  EXPECT_FALSE(isVideoRunning);
  EXPECT_EQ(isVideoFlag, 0);
  EXPECT_EQ(SelectedLevel, 4);
  harness().advance(10.0);
  EXPECT_EQ(popups(), 1);
}

TEST_F(Skip, RewardAfterTheWaitIsKeptForTheNextRequest) {
  startLevel(3);
  requestSkip();
  ASSERT_TRUE(harness().sim()->closeFullScreen());  // closed early: nothing granted
  harness().advance(10.0);
  lateReward();
  harness().advance(1.0);
  EXPECT_EQ(popups(), 0);
  EXPECT_EQ(isVideoFlag, 1);
  // The next request is paid by the reward left over, before its own video has granted anything.
  requestSkip();
  harness().step();
  harness().step();
  EXPECT_EQ(popups(), 1);
  EXPECT_EQ(isVideoFlag, 0);
}

TEST_F(Skip, TheWaitEndsTenSecondsAfterTheLastRequest) {
  PlayArea* p = startLevel(3);
  requestSkip();
  ASSERT_TRUE(harness().sim()->closeFullScreen());
  harness().advance(5.0);
  requestSkip();  // asked again: the ten seconds start over
  ASSERT_TRUE(harness().sim()->closeFullScreen());
  harness().advance(9.0);
  EXPECT_TRUE(p->isScheduled("Video_NotAvailable"));
  harness().advance(1.1);
  EXPECT_FALSE(p->isScheduled("Video_NotAvailable"));
  EXPECT_FALSE(isVideoRunning);
  EXPECT_EQ(isVideoFlag, 0);
  lateReward();
  harness().advance(0.5);
  EXPECT_EQ(popups(), 0);
}

TEST_F(Skip, ARewardLeftOverPaysAtTheFirstPoll) {
  startLevel(3);
  isVideoFlag = 1;
  requestSkip();
  harness().step();
  harness().step();
  EXPECT_EQ(popups(), 1);
  EXPECT_EQ(isVideoFlag, 0);
}

TEST_F(Skip, ARewardAfterTheWinAddsNoSecondPopup) {
  startLevel(1);
  requestSkip();
  ASSERT_TRUE(harness().sim()->closeFullScreen());
  harness().waitForInput();
  tapTubeAndWait(2);
  tapTubeAndWait(1);
  harness().advance(1.0);
  ASSERT_EQ(popups(), 1);
  EXPECT_EQ(SelectedLevel, 2);
  lateReward();
  harness().advance(0.5);
  EXPECT_EQ(popups(), 1);
  EXPECT_EQ(SelectedLevel, 2);  // the next level was unlocked once
}

TEST_F(Controls, BoardDumpSection) {
  registerBoardDumpSection();
  const auto find = [] {
    for (const auto& [name, section] : dumpSections())
      if (name == "board") return section();
    return nlohmann::json("missing");
  };
  EXPECT_TRUE(find().is_null());  // the home screen
  startLevel(3);
  tapTubeAndWait(1);
  const nlohmann::json board = find();
  EXPECT_EQ(board["level"], 3);
  EXPECT_EQ(board["tubeCount"], 5);
  EXPECT_EQ(board["ballCount"], 12);
  EXPECT_EQ(board["colours"][0], (std::vector<int>{2, 3, 2}));
  EXPECT_EQ(board["colours"][3], std::vector<int>{});
  EXPECT_EQ(board["tubes"][0].size(), 3u);
  EXPECT_EQ(board["lifted"]["tube"], 1);
  EXPECT_EQ(board["lifted"]["slot"], 4);
  EXPECT_EQ(board["historyTop"], 1);
  EXPECT_EQ(board["undoAllowance"], 3);
  EXPECT_EQ(board["undoLabel"], "3");
  EXPECT_EQ(board["dealOrder"].size(), 20u);
  EXPECT_EQ(board["dealOrder"][0], 11);
  EXPECT_EQ(board["dealOrder"][19], 20);
  harness().back();  // the scene being replaced by the level select screen
  EXPECT_TRUE(find().is_null());
}

}  // namespace
