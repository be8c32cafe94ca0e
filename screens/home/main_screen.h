#pragma once
// The home screen: background, a blinking title, the pulsing play button that leads to the level select
// screen, and the music and sound switches. The switches only change volumes and the globals isMusic /
// isVocal, never the store, so every launch starts with both on. The back key asks the host for its exit
// prompt.
#include "shell/screen_layer.h"

namespace eng {
class Sprite;
}

class MainScreen : public ScreenLayer {
 public:
  MainScreen() = default;
  ~MainScreen() override = default;
  [[nodiscard]] std::string className() const override { return "MainScreen"; }

  static eng::Scene* createScene() { return createSceneFor<MainScreen>(); }

  bool init() override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  /// Fades (0.5 s) to a new level select scene; the last step of the play button's press animation.
  void ReplaceSceen();

  static constexpr float kMusicOnVolume = 0.15f;
  static constexpr float kEffectsOnVolume = 1.0f;
  // A hundred-thousandth rather than zero: effects stay near-silent, never switched off outright.
  static constexpr float kEffectsOffVolume = 1e-5f;

 protected:
  void onBackKey() override;

 private:
  void toggleMusic();
  void toggleSound();

  eng::Sprite* background_ = nullptr;
  eng::Sprite* title1_ = nullptr;
  eng::Sprite* title2_ = nullptr;
  eng::Sprite* soundSwitch_ = nullptr;
  eng::Sprite* musicSwitch_ = nullptr;
  eng::Sprite* playButton_ = nullptr;
};
