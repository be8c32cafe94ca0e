#include "app/screen_navigator.h"

#include "screens/exit_popup/exit_popup.h"
#include "screens/home/main_screen.h"
#include "screens/level_complete/level_complete.h"
#include "screens/level_select/level_screen.h"
#include "screens/play/play_area.h"
#include "screens/theme_picker/theme_selection.h"
#include "shell/screen_changes.h"
#include "shell/screen_layer.h"

namespace screen_navigator {
namespace {

eng::Scene* createScene(Screen screen) {
  switch (screen) {
    case Screen::Home: return MainScreen::createScene();
    case Screen::LevelSelect: return LevelScreen::createScene();
    case Screen::Play: return PlayArea::createScene();
  }
  return nullptr;
}

ScreenLayer* addPopup(ScreenLayer& screen, Popup popup) {
  switch (popup) {
    case Popup::ThemePicker: return screen.addPopup<Theme_Selection>();
    case Popup::ExitPopup: return screen.addPopup<Exit_Popup>();
    case Popup::LevelComplete: return screen.addPopup<LevelComplete>();
  }
  return nullptr;
}

bool hasPopup(const ScreenLayer& screen, Popup popup) {
  switch (popup) {
    case Popup::ThemePicker: return screen.hasPopup<Theme_Selection>();
    case Popup::ExitPopup: return screen.hasPopup<Exit_Popup>();
    case Popup::LevelComplete: return screen.hasPopup<LevelComplete>();
  }
  return false;
}

}  // namespace

void install() { screen_changes::install({createScene, addPopup, hasPopup}); }

}  // namespace screen_navigator
