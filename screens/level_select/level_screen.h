#pragma once
// The level select screen: a header with the back and theme buttons, and a vertically scrolling grid of
// the 335 level buttons, four to a row. Levels up to the "LevelOpen" value read at creation are open; the
// others are locked and do nothing beyond recording the tap in SelectedLevel. An open level asks for an
// interstitial and fades to the play screen.
#include <array>
#include <cstdint>

#include "engine/nodes/button.h"
#include "shell/screen_layer.h"

namespace eng {
class Label;
class ScrollView;
class Sprite;
}  // namespace eng

class LevelScreen : public ScreenLayer {
 public:
  static constexpr int kLevelCount = 335;
  static constexpr int kSlots = 350;  // entry n is level n; 0 and 336..349 stay empty
  static constexpr eng::Color3B kLockedNumberColour{177, 177, 177};

  LevelScreen() = default;
  ~LevelScreen() override = default;
  [[nodiscard]] std::string className() const override { return "LevelScreen"; }

  static eng::Scene* createScene() { return createSceneFor<LevelScreen>(); }

  bool init() override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
  /// Touch callback of every level button; acts only when a touch ends on it.
  virtual void onButtonClick(eng::Ref* sender, eng::Button::TouchEventType type);

  /// Fades (0.5 s) to a new play screen; the last step of a level button's press animation.
  void ReplaceScreen();
  /// Fades (0.5 s) to a new home screen; the last step of the back button's press animation.
  void ReplaceBack();

  // ---- Read-only views for tests and dumps ------------------------------------------------------------
  [[nodiscard]] std::int32_t openLimit() const { return openLimit_; }
  [[nodiscard]] std::int32_t rowCount() const { return rowCount_; }
  /// Level button n (1..335), else null.
  [[nodiscard]] eng::Button* levelButton(int n) const { return n >= 1 && n <= kLevelCount ? buttons_[n] : nullptr; }
  [[nodiscard]] eng::Label* levelLabel(int n) const { return n >= 1 && n <= kLevelCount ? labels_[n] : nullptr; }
  [[nodiscard]] eng::ScrollView* scrollView() const { return scroll_; }

 protected:
  void onBackKey() override;

 private:
  void placeGrid();

  std::int32_t openLimit_ = 0;
  std::int32_t rowCount_ = 0;
  eng::Label* title_ = nullptr;
  eng::Sprite* themeButton_ = nullptr;
  eng::ScrollView* scroll_ = nullptr;
  std::array<eng::Button*, kSlots> buttons_{};
  eng::Sprite* backButton_ = nullptr;
  eng::Sprite* headerPanel_ = nullptr;
  std::array<eng::Label*, kSlots> labels_{};
  eng::Sprite* background_ = nullptr;
};
