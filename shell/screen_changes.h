#pragma once
// Every change of screen the game makes, declared in one place. A screen says where it wants to go (a full
// screen by its kind, a popup over itself by its kind); the application module, the one part of the game
// that knows every screen class, installs the table that carries it out. So no screen includes another,
// the way a scene tree changes scenes by name rather than by the scene's own code.
//
// Full screens: home, level select and play, each the only layer of a scene of its own. Popups: the theme
// picker (over level select), the exit popup and the level complete popup (over play), added as a child of
// the screen beneath at the popup z-order.
#include <functional>

namespace eng {
class Scene;
}
class ScreenLayer;

enum class Screen { Home, LevelSelect, Play };
enum class Popup { ThemePicker, ExitPopup, LevelComplete };

namespace screen_changes {

/// What the application module provides; every member must be set.
struct Table {
  /// A new scene holding one new, initialised screen of that kind (its createScene).
  std::function<eng::Scene*(Screen)> createScene;
  /// The popup create step over `screen`; null when the popup could not be made.
  std::function<ScreenLayer*(ScreenLayer& screen, Popup)> addPopup;
  /// True while a popup of that kind is over `screen`.
  std::function<bool(const ScreenLayer& screen, Popup)> hasPopup;
};

/// Installs the table (the application does it once, before the first scene runs).
void install(Table table);

/// The operations of the installed table. Asking before a table is installed is a start-up bug: it says so
/// and aborts.
[[nodiscard]] eng::Scene* createScene(Screen screen);
ScreenLayer* addPopup(ScreenLayer& screen, Popup popup);
[[nodiscard]] bool hasPopup(const ScreenLayer& screen, Popup popup);

}  // namespace screen_changes
