#pragma once
// The focus ring: a gold ring, softly pulsing, drawn round the control the keys would press. It is built of
// one corner image (mirrored for the four corners) and two edge images stretched along the sides, so its
// stroke keeps its width round a control of any size.
#include "engine/core/math.h"
#include "engine/core/node.h"

namespace eng {
class Sprite;
}

class FocusRing : public eng::Node {
 public:
  static constexpr const char* kCornerImage = "Focus_Corner.png";
  static constexpr const char* kEdgeAcrossImage = "Focus_EdgeH.png";  // the top edge, stretched sideways
  static constexpr const char* kEdgeDownImage = "Focus_EdgeV.png";    // the left edge, stretched up and down
  /// The corner image's side, and how far into it the stroke's middle runs (image units = design units).
  static constexpr float kTile = 32.f;
  static constexpr float kStroke = 14.f;
  /// Room left between the control's box and the middle of the stroke.
  static constexpr float kGap = 6.f;

  FocusRing();
  static FocusRing* create();
  [[nodiscard]] std::string className() const override { return "FocusRing"; }

  /// The smallest box the ring can stand round: below it the corners would overlap (a button still
  /// growing in from nothing shows no ring until it has).
  static constexpr float kSmallestBox = 2 * kTile - 2 * (kGap + kStroke);

  /// Puts the ring round `box` (in the parent's space), and shows it pulsing; hides it round a box
  /// smaller than kSmallestBox either way.
  void surround(const eng::Rect& box);
  /// Hides the ring and stops its pulse.
  void hide();
  /// The box the ring stands round now.
  [[nodiscard]] const eng::Rect& box() const { return box_; }

 private:
  eng::Sprite* corners_[4] = {};
  eng::Sprite* edges_[4] = {};  // top, bottom, left, right
  eng::Rect box_;
  bool pulsing_ = false;
};
