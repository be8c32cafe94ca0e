#pragma once
// PlayArea: the play screen. It holds one level's board (tubes of four slots, the balls in them, the move
// history) and the controls around it, and turns taps on tubes into moves. The board model changes at
// once; the sprites follow with short actions while a short input lock keeps the next tap out.
//
// Numbering is 1-based everywhere and 0 means none: tubes 1..tubeCount, slots 1..4 (slot 1 at the
// bottom), position index p = 4·(t − 1) + s, ball ids 1..ballCount, colours 1..ballCount / 4 with ball j
// of colour ((j − 1) mod C) + 1. The grids are 100 × 100 tables flattened and indexed t·100 + s.
//
// The work is split by concern: play_area.cpp (factory, initialisation order), play_area_deal.cpp (deal
// and level table), play_area_layout.cpp (tube and slot points, sprites, entrance), play_area_moves.cpp
// (touch routing, lift and drop), play_area_undo.cpp, play_area_completion.cpp and
// play_area_controls.cpp (buttons, banner, skip by rewarded video, back key, the keys' focus) and
// play_area_hint.cpp (a move on a shortest solution, on the H key).
//
// Every node member is a non-owning pointer into the engine's tree, which frees them with the scene.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "puzzle/rules.h"
#include "puzzle/solver.h"
#include "shell/screen_layer.h"

namespace eng {
class Label;
class Layer;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace eng

class PlayArea : public ScreenLayer {
 public:
  // ---- Sizes of the fixed tables ------------------------------------------------------------------
  static constexpr int kHistorySize = 700;
  static constexpr int kPointTableSize = 100;
  static constexpr int kGridSize = 10000;
  static constexpr int kGridStride = 100;
  static constexpr int kTubeTableSize = 50;
  static constexpr int kBallTableSize = 100;
  static constexpr int kSlots = rules::kSlots;

  // ---- Constants of play (seconds; distances in board-layer units) ---------------------------------
  static constexpr int kHistoryMax = 649;           // highest history index; the next push after it goes to 1
  static constexpr float kLiftHeight = 180.f;       // up to 10 tubes
  static constexpr float kLiftHeightSmall = 130.f;  // 11 tubes or more
  static constexpr float kHoverHeight = 180.f;      // above the target tube on a drop
  static constexpr double kMoveTime = 0.05;
  static constexpr double kHopTime = 0.1;
  static constexpr float kHopHeight = 30.f;
  static constexpr float kVibrateTime = 0.1f;
  static constexpr double kFullSwitchDelay = 0.06;
  static constexpr double kLockAfterLift = 0.05;
  static constexpr double kLockAfterDrop = 0.1;
  static constexpr double kLockAfterRefuse = 0.07;
  static constexpr double kUndoMoveTime = 0.2;
  static constexpr double kLevelCompleteDelay = 1.0;
  static constexpr double kVideoWait = 10.0;
  static constexpr int kUndoAllowance = 3;

  static constexpr const char* kBallUpSound = "Ball_Up_Sound.mp3";
  static constexpr const char* kBallDownSound = "Ball_Down_Sound.mp3";
  static constexpr const char* kTubeFullSound = "particle (7).mp3";
  static constexpr const char* kBallImage = "PA_Ball_%d_%d.png";
  static constexpr const char* kTubeImage = "PA_TestTube.png";
  static constexpr const char* kBurstFile = "particle_texture4.plist";
  static constexpr const char* kFont = "MONTSERRAT-SEMIBOLD.TTF";

  // ---- The hint -----------------------------------------------------------------------------------
  /// States the hint's search looks at in one frame: about a millisecond here (bench/solver).
  static constexpr std::size_t kHintStatesPerFrame = 2000;
  static constexpr const char* kHintNotice = "hint_notice";
  static constexpr const char* kNoWayToWin = "No way to win from here";
  static constexpr const char* kTryUndo = "Undo a move, or replay the level.";
  static constexpr const char* kTryReplay = "Replay the level to try again.";

  /// One move of the history as stored (ball 0 = the drop has not written it).
  struct HistoryRecord {
    int ball = 0;
    int fromTube = 0;
    int fromSlot = 0;
    eng::Vec2 fromPosition;
    int toTube = 0;
    int toSlot = 0;
  };

  PlayArea() = default;
  ~PlayArea() override = default;

  /// A new scene holding a new, initialised play screen for the level in SelectedLevel.
  static eng::Scene* createScene() { return createSceneFor<PlayArea>(); }
  [[nodiscard]] std::string className() const override { return "PlayArea"; }

  /// Builds the board and the controls, in the order the level needs them; always succeeds.
  bool init() override;
  /// Records the touch in the board layer's space and routes it to the tube under it.
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  /// Records the touch in this layer's space and hit-tests back, replay, undo and skip, in that order.
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
  /// Polls the video result flag while a skip request waits.
  void update(float dt) override;

  // ---- Deal (play_area_deal.cpp) -------------------------------------------------------------------
  /// Makes deal order entries 1..ballCount pairwise different, redrawing the later of each equal pair
  /// (random_deal::removeDuplicates).
  void Check_Arry_DUP();
  /// Redraws deal order[index] from the system random source and checks the whole order again.
  void Change_DUP_Val(int index);
  /// Copies the level table's row for SelectedLevel (if it has one) into the deal order.
  void SetArrayMethod(int level);

  // ---- Layout (play_area_layout.cpp) ---------------------------------------------------------------
  /// Creates ball sprites 1..ballCount at their dealt slots and fills the tube and dealt grids.
  void BallCreation(int tubes);

  // ---- Moves (play_area_moves.cpp) -----------------------------------------------------------------
  /// Lifts the top ball of `tube` (nothing when it has none).
  void FirstTouch(int tube);
  /// Drops, refuses or switches the lifted ball with `tube` as the target.
  void SecondTouch(int tube);

  // ---- Undo (play_area_undo.cpp) -------------------------------------------------------------------
  /// Puts a lifted ball home, then takes back the newest recorded move (while undos are left).
  void CallUndo();

  // ---- Completion (play_area_completion.cpp) -------------------------------------------------------
  /// After a drop into `tube`: a full tube of one colour plays its sound, bursts and counts the board.
  void TubeFillCheck(int tube);
  /// Schedules the level complete popup 1.0 s later when enough tubes are complete.
  void LevelCompleteCheck();
  /// Puts the level complete popup over the board, unless one is up already.
  void ReplaceLevelComplete();

  // ---- Controls (play_area_controls.cpp) -----------------------------------------------------------
  /// Puts the exit popup over the board.
  void ReplaceBack();
  /// Starts a skip request: a new ad listener, the rewarded video, the per-frame poll, the 10 s timeout.
  void Replace_Video();
  /// Ends a skip request's wait (10 s after it began).
  void Video_NotAvailable();
  /// Shows the banner as soon as it can; scheduled every frame until then.
  void BannerShow();

  // ---- Hint (play_area_hint.cpp) ---------------------------------------------------------------------
  /// Looks for a move on a shortest solution from the board as it stands and marks it over the board, or
  /// says that the board can't be won; for the board the hint was asked for already, nothing.
  void requestHint();
  /// The move the hint marks now (tube numbers), if any.
  [[nodiscard]] std::optional<puzzle::SolverMove> getHint() const { return hint_; }
  /// True while the hint is still being looked for.
  [[nodiscard]] bool isSeekingHint() const { return hintSearch_ != nullptr; }
  /// The board as the solver sees it: colours per tube, a lifted ball counted in its home slot.
  [[nodiscard]] puzzle::SolverBoard solverBoard() const;

  // ---- Read access (tests, state dump) -------------------------------------------------------------
  /// The level this board was built for (SelectedLevel when it was made; the level complete popup moves
  /// SelectedLevel on while the won board is still shown).
  [[nodiscard]] int getLevel() const { return level_; }
  [[nodiscard]] int getTubeCount() const { return tubeCount; }
  [[nodiscard]] int getBallCount() const { return ballCount; }
  /// Ball id in tube t, slot s (0 = empty); 0 outside the board.
  [[nodiscard]] int tubeGridAt(int t, int s) const;
  /// The dealt grid entry of tube t, slot s; 0 outside the board.
  [[nodiscard]] int dealtGridAt(int t, int s) const;
  /// Deal order entry j (0..99).
  [[nodiscard]] int dealOrderAt(int j) const;
  /// Colour number of ball j (0 for no ball).
  [[nodiscard]] int colourOf(int ball) const;
  /// The board point of tube t, slot s, as laid out at the deal.
  [[nodiscard]] eng::Vec2 slotPointOf(int t, int s) const;
  [[nodiscard]] eng::Vec2 tubePositionAt(int t) const;
  [[nodiscard]] int getHistoryTop() const { return historyTop_; }
  [[nodiscard]] HistoryRecord historyRecord(int index) const;
  [[nodiscard]] bool isLifted() const { return isBallLifted_; }
  [[nodiscard]] int getLiftedBall() const { return liftedBall_; }
  [[nodiscard]] int getLiftedTube() const { return liftedTube_; }
  [[nodiscard]] int getLiftedSlot() const { return liftedSlot_; }
  [[nodiscard]] eng::Vec2 getLiftedHome() const { return liftedHome_; }
  [[nodiscard]] int getUndoAllowance() const { return undoAllowance_; }
  [[nodiscard]] eng::Sprite* ballSpriteAt(int j) const;
  [[nodiscard]] eng::Sprite* tubeSpriteAt(int t) const;
  [[nodiscard]] eng::ParticleSystem* tubeBurstAt(int t) const;
  [[nodiscard]] eng::Layer* getBoardLayer() const { return boardLayer_; }
  [[nodiscard]] eng::Label* getUndoCountLabel() const { return undoCountLabel_; }
  [[nodiscard]] eng::Label* getLevelLabel() const { return levelLabel_; }
  [[nodiscard]] eng::Sprite* getBackButton() const { return backButton_; }
  [[nodiscard]] eng::Sprite* getReplayButton() const { return replayButton_; }
  [[nodiscard]] eng::Sprite* getUndoButton() const { return undoButton_; }
  [[nodiscard]] eng::Sprite* getSkipLevelButton() const { return skipLevelButton_; }
  [[nodiscard]] eng::Sprite* getBackPanel() const { return backPanel_; }
  [[nodiscard]] eng::Sprite* getAdCover() const { return adCover_; }
  [[nodiscard]] eng::Sprite* getBackgroundSprite() const { return backgroundSprite_; }
  /// How many random deals this screen drew before it accepted one (0 for a table row or levels 1 and 2).
  [[nodiscard]] int getDealAttempts() const { return dealAttempts_; }

 protected:
  /// Back key: at once to the level select screen, then this layer's key listener off.
  void onBackKey() override;
  /// H, or a gamepad's Y: the hint.
  bool onScreenKey(int keyCode) override;

 private:
  // Initialisation steps (play_area.cpp, play_area_layout.cpp, play_area_controls.cpp).
  void lookUpLevelBand();
  void createBoardLayer();
  void createControls();
  void layOutBoard();
  void layOutTubes(int tubes);
  void dealBalls();
  void randomDeal();
  void createBallSprites();
  void fillGrids();
  void createTubes();
  void fitBoardIntoFrame();
  void createAdCover();
  void setUpFocus();
  void runEntranceAnimation();
  void dropIn(int ball, double delay);

  // Hint steps (play_area_hint.cpp).
  void stepHint();
  void markHint();
  void clearHint();
  void tellNoWayToWin();
  /// After a drop or an undo: a hint for another board goes.
  void afterBoardChange();
  [[nodiscard]] bool hasMoveToUndo() const;

  // Move helpers (play_area_moves.cpp).
  void withdrawRecord();
  [[nodiscard]] bool tubeIsComplete(int tube) const;
  /// Enough complete tubes to win (all but the spare ones).
  [[nodiscard]] bool boardIsComplete() const;
  void lockInput(double seconds);
  void settleBall(int ball, int tube, int slot);

  [[nodiscard]] static int gridIndex(int t, int s) { return t * kGridStride + s; }
  [[nodiscard]] int& grid(int t, int s) { return tubeGrid_[gridIndex(t, s)]; }

  // ---- Members (declaration order follows the board model; the touch point is the base's) ----------
  eng::Sprite* backButton_ = nullptr;
  eng::Sprite* replayButton_ = nullptr;
  eng::Sprite* undoButton_ = nullptr;
  eng::Sprite* backPanel_ = nullptr;
  /// Ball id of the raised ball; while the level is built it holds the theme number.
  int liftedBall_ = 0;
  int historyBall_[kHistorySize] = {};
  eng::Vec2 historyFromPosition_[kHistorySize] = {};
  bool isBallLifted_ = false;
  int historyTop_ = 0;
  eng::Label* levelLabel_ = nullptr;
  eng::Label* undoCountLabel_ = nullptr;
  int liftedTube_ = 0;
  int liftedSlot_ = 0;
  eng::Vec2 liftedHome_;
  int historyFromTube_[kHistorySize] = {};
  int historyFromSlot_[kHistorySize] = {};
  int historyToTube_[kHistorySize] = {};
  int historyToSlot_[kHistorySize] = {};
  /// Board point of every position index p (entry 0 stays (0, 0)).
  eng::Vec2 slotPosition_[kPointTableSize] = {};
  int ballCount = 0;
  int tubeCount = 0;
  int tubeGrid_[kGridSize] = {};
  /// For a dealt ball's slot its id; for a slot of a tube that started empty its position index.
  int dealtGrid_[kGridSize] = {};
  /// Entry j: the position index at which ball j starts (entries ballCount+1.. are the identity).
  int dealOrder_[kPointTableSize] = {};
  eng::Vec2 tubePosition_[kPointTableSize] = {};
  eng::Sprite* adCover_ = nullptr;
  int undoAllowance_ = 0;
  eng::Sprite* skipLevelButton_ = nullptr;
  eng::Sprite* tubeSprite_[kTubeTableSize] = {};
  eng::Sprite* ballSprite_[kBallTableSize] = {};
  eng::ParticleSystem* tubeBurst_[kTubeTableSize] = {};
  eng::Sprite* backgroundSprite_ = nullptr;
  eng::Layer* boardLayer_ = nullptr;

  // Book-keeping of our own.
  int level_ = 0;
  int dealAttempts_ = 0;
  std::unique_ptr<puzzle::ShortestSearch> hintSearch_;
  puzzle::SolverBoard hintBoard_;
  std::optional<puzzle::SolverMove> hint_;
  eng::Sprite* hintMarks_[2] = {};
};
