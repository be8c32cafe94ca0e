#pragma once
// The popup that asks, in the middle of a level, whether to leave it. Yes fades to the level select screen;
// No removes the popup and the level goes on exactly where it was.
#include "shell/screen_layer.h"

namespace eng {
class Label;
class Menu;
class MenuItemImage;
class Sprite;
}  // namespace eng

class Exit_Popup : public ScreenLayer {
 public:
  static constexpr const char* kQuestion = "Do you want to exit the Game?";

  Exit_Popup() = default;
  ~Exit_Popup() override = default;
  [[nodiscard]] std::string className() const override { return "Exit_Popup"; }

  /// Present for the screen pattern; the popup is only ever added over a play screen.
  static eng::Scene* createScene() { return createSceneFor<Exit_Popup>(); }

  bool init() override;

  /// Yes: press animation, then a 0.5 s fade to a new level select screen.
  void CallYes();
  /// No: press animation, then the popup removes itself.
  void CallNo();

  // ---- Read-only views for tests --------------------------------------------------------------------------
  [[nodiscard]] eng::MenuItemImage* yesButton() const { return yesButton_; }
  [[nodiscard]] eng::MenuItemImage* noButton() const { return noButton_; }
  [[nodiscard]] eng::Label* question() const { return question_; }
  [[nodiscard]] eng::Layer* contentLayer() const { return content_; }

 private:
  void pressThen(eng::MenuItemImage* button, std::function<void()> then);

  eng::Layer* content_ = nullptr;
  eng::Sprite* panel_ = nullptr;
  eng::MenuItemImage* backdrop_ = nullptr;
  eng::Menu* backdropMenu_ = nullptr;
  eng::MenuItemImage* yesButton_ = nullptr;
  eng::MenuItemImage* noButton_ = nullptr;
  eng::Menu* buttonMenu_ = nullptr;
  eng::Label* question_ = nullptr;
};
