// The board on screen: the board layer, the tube and slot points for each tube count, the ball and tube
// sprites with their bursts, and the short drop-in when a level starts. Points are in the board layer's
// own coordinates.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "engine/core/action.h"
#include "engine/core/layer.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "puzzle/level_bands.h"
#include "puzzle/rules.h"
#include "screens/play/play_area.h"
#include "shell/design_scale.h"
#include "shell/globals.h"

namespace {

// One row of tubes: its design y and the design x of each tube, left to right. Tubes are numbered left to
// right, top row first.
struct TubeRow {
  float y;
  int count;
  float x[5];
};

constexpr TubeRow kRows2[] = {{560, 2, {270, 500}}};
constexpr TubeRow kRows3[] = {{560, 3, {158, 389, 612}}};
// The fifth tube of the 5-tube board is placed apart (see layOutTubes).
constexpr TubeRow kRows5[] = {{560, 4, {110, 245, 380, 515}}};
constexpr TubeRow kRows6[] = {{686, 3, {158, 388, 615}}, {310, 3, {158, 388, 615}}};
constexpr TubeRow kRows7[] = {{670, 4, {170, 310, 450, 590}}, {305, 3, {250, 390, 530}}};
constexpr TubeRow kRows8[] = {{670, 4, {170, 310, 450, 590}}, {305, 4, {170, 310, 450, 590}}};
constexpr TubeRow kRows9[] = {{670, 5, {100, 245, 390, 535, 680}}, {305, 4, {186, 331, 476, 621}}};
constexpr TubeRow kRows10[] = {{670, 5, {100, 245, 390, 535, 680}}, {305, 5, {100, 245, 390, 535, 680}}};
constexpr TubeRow kRows11[] = {
    {770, 4, {236, 336, 436, 536}}, {510, 4, {236, 336, 436, 536}}, {260, 3, {283, 383, 483}}};
constexpr TubeRow kRows12[] = {
    {770, 4, {236, 336, 436, 536}}, {510, 4, {236, 336, 436, 536}}, {260, 4, {236, 336, 436, 536}}};
constexpr TubeRow kRows13[] = {
    {770, 5, {185, 285, 385, 485, 585}}, {510, 5, {185, 285, 385, 485, 585}}, {260, 3, {290, 390, 490}}};
constexpr TubeRow kRows14[] = {
    {770, 5, {185, 285, 385, 485, 585}}, {510, 5, {185, 285, 385, 485, 585}}, {260, 4, {235, 335, 435, 535}}};
constexpr TubeRow kRows15[] = {
    {770, 5, {185, 285, 385, 485, 585}}, {510, 5, {185, 285, 385, 485, 585}}, {260, 5, {185, 285, 385, 485, 585}}};

std::span<const TubeRow> rowsFor(int tubes) {
  switch (tubes) {
    case 2: return kRows2;
    case 3: return kRows3;
    case 5: return kRows5;
    case 6: return kRows6;
    case 7: return kRows7;
    case 8: return kRows8;
    case 9: return kRows9;
    case 10: return kRows10;
    case 11: return kRows11;
    case 12: return kRows12;
    case 13: return kRows13;
    case 14: return kRows14;
    case 15: return kRows15;
    default: return {};
  }
}

// Slot displacements from the tube's point, bottom slot first (board units, not design-scaled). The
// three-row boards use the smaller tubes.
constexpr float kSlotOffsetsLarge[4] = {-112, -49, 14, 77};
constexpr float kSlotOffsetsSmall[4] = {-80, -35, 10, 54};

constexpr float kDropHeight = 20.f;
constexpr float kDropJumpHeight = 5.f;
constexpr double kDropTime = 0.2;
constexpr float kBurstDepth = 205.f;  // the burst sits this far below the top of the tube image
constexpr float kFrameMargin = 16.f;  // design units kept clear between the outer tubes and the frame's sides

}  // namespace

void PlayArea::createBoardLayer() {
  boardLayer_ = eng::Layer::create();
  addChild(boardLayer_, 2);
  // Both axes follow the vertical factor, so the board keeps its shape on any window.
  const float v = scale::v();
  boardLayer_->setScale(scale::mul(1.2, v), scale::mul(1.2, v, Scale_XY));
}

void PlayArea::layOutTubes(int tubes) {
  const std::span<const TubeRow> rows = rowsFor(tubes);
  const float h = scale::h();
  const float v = scale::v();
  int t = 0;
  for (const TubeRow& row : rows)
    for (int i = 0; i < row.count; ++i) tubePosition_[++t] = {row.x[i] * h, row.y * v};
  if (tubes == 5) tubePosition_[++t] = {135.f + 515.f * h, 560.f * v};

  tubeCount = tubes;
  ballCount = bands::ballCountForTubes(tubes);

  const float* offsets = tubes > 10 ? kSlotOffsetsSmall : kSlotOffsetsLarge;
  for (int tube = 1; tube <= tubeCount; ++tube)
    for (int s = 1; s <= kSlots; ++s)
      slotPosition_[kSlots * (tube - 1) + s] = {tubePosition_[tube].x, tubePosition_[tube].y + offsets[s - 1]};
}

void PlayArea::layOutBoard() {
  const int tubes = SelectedPlayArea;
  // A tube count without a layout (4, or none) builds no board at all.
  if (rowsFor(tubes).empty()) return;
  layOutTubes(tubes);
  dealBalls();
  if (tubes == 3) {
    createBallSprites();
    fillGrids();
  } else {
    BallCreation(SelectedPlayArea);
  }
  if (tubes == 2) {
    // Level 1 starts with one ball already moved across, so the player sees the idea in one move.
    const int ball = grid(1, 4);
    grid(2, 1) = ball;
    grid(1, 4) = 0;
    if (ball != 0) ballSprite_[ball]->setPosition(slotPointOf(2, 1));
    liftedBall_ = ball;
  }
}

void PlayArea::BallCreation(int tubes) {
  (void)tubes;  // the layout already fixed the counts; the argument is the same SelectedPlayArea
  createBallSprites();
  fillGrids();
}

void PlayArea::createBallSprites() {
  const int theme = liftedBall_;
  const int colours = ballCount / kSlots;
  const float h = scale::h();
  const float v = scale::v();
  int colour = 1;
  for (int j = 1; j <= ballCount; ++j) {
    char name[64];
    std::snprintf(name, sizeof name, kBallImage, theme, colour);
    eng::Sprite* ball = eng::Sprite::create(name);
    ballSprite_[j] = ball;
    ball->setPosition(slotPosition_[dealOrder_[j]]);
    if (SelectedPlayArea > 10)
      ball->setScale(scale::mul(0.7, h), scale::mul(0.7, v));
    else
      ball->setScale(h, v);
    boardLayer_->addChild(ball);
    colour = colour == colours ? 1 : colour + 1;
  }
}

void PlayArea::createTubes() {
  const float h = scale::h();
  const float v = scale::v();
  for (int t = 1; t <= tubeCount; ++t) {
    eng::Sprite* tube = eng::Sprite::create(kTubeImage);
    tubeSprite_[t] = tube;
    tube->setName("tube:" + std::to_string(t));
    tube->setPosition(tubePosition_[t]);
    tube->setScale(h, v);
    boardLayer_->addChild(tube);

    eng::ParticleSystem* burst = eng::ParticleSystem::create(kBurstFile);
    tubeBurst_[t] = burst;
    const eng::Size image = tube->getContentSize();
    burst->setPosition(0.5f * image.width, image.height - kBurstDepth);
    burst->stopSystem();  // nothing shows until the tube is completed
    burst->setScale(h, v);
    tube->addChild(burst);

    if (SelectedPlayArea > 10) tube->setScale(scale::mul(0.7, h), scale::mul(0.7, v));
  }
}

void PlayArea::fitBoardIntoFrame() {
  // The written positions of the 9- and 10-tube boards, with the board layer's 1.2 scale, run past the
  // frame's sides; the layer (scaling about its centre) is shrunk evenly until every tube stands inside.
  if (tubeCount == 0) return;
  float left = 0, right = 0;
  for (int t = 1; t <= tubeCount; ++t) {
    const eng::Rect box = tubeSprite_[t]->getBoundingBox();
    const float l = boardLayer_->convertToWorldSpace({box.minX(), box.minY()}).x;
    const float r = boardLayer_->convertToWorldSpace({box.maxX(), box.minY()}).x;
    left = t == 1 ? l : std::min(left, l);
    right = t == 1 ? r : std::max(right, r);
  }
  const float width = scale::win().width;
  const float centre = boardLayer_->convertToWorldSpace({width / 2, 0}).x;
  const float reach = std::max(centre - left, right - centre);
  const float room = width / 2 - kFrameMargin * scale::h();
  if (reach <= room) return;
  const float k = room / reach;
  boardLayer_->setScale(boardLayer_->getScaleX() * k, boardLayer_->getScaleY() * k);
}

void PlayArea::dropIn(int ball, double delay) {
  if (ball < 1 || ball > ballCount || !ballSprite_[ball]) return;
  eng::Sprite* sprite = ballSprite_[ball];
  const float lift = kDropHeight * scale::v();
  sprite->setOpacity(0);
  sprite->runAction(eng::MoveBy::create(0, {0, lift}));
  sprite->runAction(
      eng::Sequence::create({eng::DelayTime::create(delay),
                             eng::Spawn::create({eng::JumpBy::create(kDropTime, {0, -lift}, kDropJumpHeight, 1),
                                                 eng::FadeIn::create(kDropTime)})}));
}

void PlayArea::runEntranceAnimation() {
  // Bottom slot first, all tubes together; the last ball lands at 0.9 s, inside the one-second lock.
  static constexpr double kDelays[kSlots] = {0.4, 0.5, 0.6, 0.7};
  if (tubeCount == 2) {
    for (int s = 1; s <= 3; ++s) dropIn(grid(1, s), kDelays[s - 1]);
    dropIn(grid(2, 1), kDelays[0]);
    return;
  }
  const int filled = tubeCount - rules::spareTubes(tubeCount);
  for (int t = 1; t <= filled; ++t)
    for (int s = 1; s <= kSlots; ++s)
      if (grid(t, s) != 0) dropIn(grid(t, s), kDelays[s - 1]);
}
