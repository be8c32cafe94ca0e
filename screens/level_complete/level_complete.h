#pragma once
// The level completed popup over the play screen: a header card popping in over a panel that holds the
// level label and the Next button. Building it unlocks the next level (the store write is flushed at once)
// and advances SelectedLevel; its Next button starts that level straight away and asks for an interstitial
// half a second after the tap, over the new play screen. The back key leaves to the level select screen,
// keeping the unlock.
#include "shell/screen_layer.h"

namespace eng {
class Label;
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace eng

class LevelComplete : public ScreenLayer {
 public:
  static constexpr double kAdDelay = 0.5;
  /// Design height of the panel's centre: between the header card (828) and the Next button (300).
  static constexpr float kPanelY = 485.f;

  LevelComplete() = default;
  ~LevelComplete() override = default;
  [[nodiscard]] std::string className() const override { return "LevelComplete"; }

  /// Present for the screen pattern; the popup is only ever added over a play screen.
  static eng::Scene* createScene() { return createSceneFor<LevelComplete>(); }

  bool init() override;

  /// The Next button: tap sound, the interstitial timer, the press animation, then the next level.
  void CallNext();
  /// Requests the interstitial. Static: it runs after this popup is gone.
  static void CallFullAds();

  // ---- Read-only views for tests --------------------------------------------------------------------------
  [[nodiscard]] eng::Label* levelLabel() const { return levelLabel_; }
  [[nodiscard]] eng::Layer* contentLayer() const { return content_; }
  [[nodiscard]] eng::MenuItemImage* backdrop() const { return backdrop_; }
  [[nodiscard]] eng::Sprite* panel() const { return panel_; }
  [[nodiscard]] eng::Sprite* box() const { return box_; }
  [[nodiscard]] eng::Sprite* title() const { return title_; }

 protected:
  void onBackKey() override;

 private:
  void applyUnlock();

  eng::Layer* content_ = nullptr;
  eng::MenuItemImage* backdrop_ = nullptr;
  eng::Menu* backdropMenu_ = nullptr;
  eng::MenuItemImage* nextButton_ = nullptr;
  eng::Menu* nextMenu_ = nullptr;
  eng::Label* levelLabel_ = nullptr;
  eng::Sprite* panel_ = nullptr;
  eng::Sprite* box_ = nullptr;
  eng::Sprite* title_ = nullptr;
};
