#pragma once
// The ball theme picker, a popup over the level select screen. Theme 1 is always available; themes 2 and 3
// start locked (node tag 10) and a tap on one asks for a rewarded video. The reward reaches us only through
// the video result flags, which the popup polls every frame while it waits (at most 10 s). The choice goes
// to SelectedBall and the store; unlocks are persisted for good.
#include <cstdint>

#include "shell/screen_layer.h"

namespace eng {
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace eng

class Theme_Selection : public ScreenLayer {
 public:
  static constexpr int kLockedTag = 10;
  static constexpr int kUnlockedTag = 0;
  static constexpr double kVideoWait = 10.0;

  Theme_Selection() = default;
  ~Theme_Selection() override = default;
  [[nodiscard]] std::string className() const override { return "Theme_Selection"; }

  /// Present for the screen pattern; the picker is only ever a popup.
  static eng::Scene* createScene() { return createSceneFor<Theme_Selection>(); }

  bool init() override;
  /// Polls the video result while a rewarded request is pending.
  void update(float dt) override;

  /// Shows theme t (1..3) as selected and refreshes themes 2 and 3 from the store; other t: nothing.
  void ChnageTexture(int t);
  void BtnClick1();
  void BtnClick2();
  void BtnClick3();
  /// Requests a rewarded video for the pending theme and starts waiting for it.
  void Replace_Video();
  /// Ends the wait, 10 s after the request.
  void Video_NotAvailable();
  /// Removes the popup at once (any wait goes with it).
  void CloseAction();

  // ---- Read-only views for tests --------------------------------------------------------------------------
  /// 1 = theme 2, 2 = theme 3; 0 before any request.
  [[nodiscard]] std::int32_t pendingTheme() const { return pendingTheme_; }
  /// Theme button t (1..3), else null.
  [[nodiscard]] eng::MenuItemImage* themeButton(int t) const;

 private:
  void clickLocked(int t);

  std::int32_t pendingTheme_ = 0;
  eng::Layer* content_ = nullptr;
  eng::Sprite* panel_ = nullptr;
  eng::MenuItemImage* backdrop_ = nullptr;
  eng::Menu* backdropMenu_ = nullptr;
  eng::MenuItemImage* closeButton_ = nullptr;
  eng::MenuItemImage* theme1_ = nullptr;
  eng::MenuItemImage* theme2_ = nullptr;
  eng::MenuItemImage* theme3_ = nullptr;
  eng::Menu* buttonMenu_ = nullptr;
};
