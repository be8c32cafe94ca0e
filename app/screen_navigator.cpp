#include "app/screen_navigator.h"

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "puzzle/level_bands.h"
#include "screens/exit_popup/exit_popup.h"
#include "screens/home/main_screen.h"
#include "screens/level_complete/level_complete.h"
#include "screens/level_select/level_screen.h"
#include "screens/play/deal_ahead.h"
#include "screens/play/play_area.h"
#include "screens/theme_picker/theme_selection.h"
#include "shell/globals.h"
#include "shell/screen_changes.h"
#include "shell/screen_layer.h"

namespace screen_navigator {
namespace {

// Random deals drawn ahead while a way into a level is on screen (see deal_ahead.h); one board a frame,
// all within the new screen's one-second input lock, so they are ready before a level can be tapped.
void prepareDealsAhead(const std::vector<int>& tubeCounts) {
  double delay = 0;
  for (int tubes : tubeCounts) {
    eng::Director::getInstance()->getScheduler().scheduleOnce(
        nullptr, [tubes] { deal_ahead::prepare(tubes); }, delay, "DealAhead:" + std::to_string(tubes));
    delay += 1.0 / 60.0;
  }
}

eng::Scene* createScene(Screen screen) {
  switch (screen) {
    case Screen::Home: return MainScreen::createScene();
    case Screen::LevelSelect: prepareDealsAhead(deal_ahead::randomlyDealtBoards()); return LevelScreen::createScene();
    case Screen::Play: return PlayArea::createScene();
  }
  return nullptr;
}

ScreenLayer* addPopup(ScreenLayer& screen, Popup popup) {
  switch (popup) {
    case Popup::ThemePicker: return screen.addPopup<Theme_Selection>();
    case Popup::ExitPopup: return screen.addPopup<Exit_Popup>();
    case Popup::LevelComplete: {
      ScreenLayer* popup = screen.addPopup<LevelComplete>();
      // Its Next button starts the level it has just made SelectedLevel.
      eng::Director::getInstance()->getScheduler().scheduleOnce(
          nullptr, [] { deal_ahead::prepareForLevel(SelectedLevel); }, 0, "DealAhead:next");
      return popup;
    }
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

void startLevel(std::int32_t level) {
  SelectedLevel = level;
  // As if the level before had just been played, which is where a player always comes from; past the bands
  // that is a board of the last band, however far past it is.
  SelectedPlayArea = bands::tubeCountToPlay(level - 1, bands::all().back().tubes);
  eng::Director::getInstance()->replaceScene(createScene(Screen::Play));
}

}  // namespace screen_navigator
