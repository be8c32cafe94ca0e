/*
 * Draws the focus ring from eight sprites that are created once and afterwards only moved and
 * scaled. Calling surround() again with a new box is therefore cheap and can follow a moving
 * control every frame. The pulse runs on the ring node itself, and one flag keeps it from being
 * started twice.
 */
#include "shell/focus_ring.h"

#include <cmath>

#include "engine/core/action.h"
#include "engine/nodes/sprite.h"

namespace {
// At 0.9 seconds a round, this many repeats last over a century.
constexpr std::uint32_t kForever = 4294967295u;
constexpr std::uint8_t kDimmest = 150;
constexpr double kPulseHalf = 0.45;
}  // namespace

FocusRing::FocusRing() {
  setAnchorPoint({0, 0});
  for (eng::Sprite*& c : corners_) {
    c = eng::Sprite::create(kCornerImage);
    addChild(c);
  }
  for (int i = 0; i < 4; ++i) {
    edges_[i] = eng::Sprite::create(i < 2 ? kEdgeAcrossImage : kEdgeDownImage);
    addChild(edges_[i]);
  }
  setVisible(false);
}

FocusRing* FocusRing::create() { return eng::createAutoreleased<FocusRing>(); }

void FocusRing::surround(const eng::Rect& box) {
  box_ = box;
  if (box.size.width < kSmallestBox || box.size.height < kSmallestBox) {
    hide();
    return;
  }
  // Whole units, so the corners and the stretched edges meet without a seam.
  const float out = kGap + kStroke;
  const float x0 = std::floor(box.minX() - out);
  const float y0 = std::floor(box.minY() - out);
  const float x1 = std::ceil(box.maxX() + out);
  const float y1 = std::ceil(box.maxY() + out);
  const float half = kTile / 2;
  // For a control 100 wide at x 10, out is 20, so the ring spans -10 to 130 and the edge covers
  // 140 - 64 = 76. A whole box 24 wide leaves 0.
  const float across = std::max(0.f, (x1 - x0) - 2 * kTile);
  const float down = std::max(0.f, (y1 - y0) - 2 * kTile);
  // The corner image is the top-left one: the others are it mirrored.
  const eng::Vec2 cornerAt[4] = {
      {x0 + half, y1 - half}, {x1 - half, y1 - half}, {x0 + half, y0 + half}, {x1 - half, y0 + half}};
  const float mirrorX[4] = {1, -1, 1, -1};
  const float mirrorY[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    corners_[i]->setPosition(cornerAt[i]);
    corners_[i]->setScale(mirrorX[i], mirrorY[i]);
  }
  const float midX = (x0 + x1) / 2;
  const float midY = (y0 + y1) / 2;
  const float edgeWidth = edges_[0]->getContentSize().width;
  const float edgeHeight = edges_[2]->getContentSize().height;
  const float alongX = edgeWidth > 0 ? across / edgeWidth : 0;
  const float alongY = edgeHeight > 0 ? down / edgeHeight : 0;
  edges_[0]->setPosition(midX, y1 - half);
  edges_[0]->setScale(alongX, 1);
  edges_[1]->setPosition(midX, y0 + half);
  edges_[1]->setScale(alongX, -1);
  edges_[2]->setPosition(x0 + half, midY);
  edges_[2]->setScale(1, alongY);
  edges_[3]->setPosition(x1 - half, midY);
  edges_[3]->setScale(-1, alongY);
  setVisible(true);
  // Started only once per showing: a restart on each call would hold the ring at full opacity. The
  // pulse may have been stopped half faded, hence the reset to 255.
  if (!pulsing_) {
    pulsing_ = true;
    setOpacity(255);
    runAction(eng::Repeat::create(
        eng::Sequence::create({eng::FadeTo::create(kPulseHalf, kDimmest), eng::FadeTo::create(kPulseHalf, 255)}),
        kForever));
  }
}

void FocusRing::hide() {
  setVisible(false);
  if (pulsing_) stopAllActions();
  pulsing_ = false;
}
