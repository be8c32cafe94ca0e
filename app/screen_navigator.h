#pragma once
// The application module's side of the screen changes: it knows every screen class and installs the table
// the screens change through (shell/screen_changes.h). A level is started here too, whoever starts it: the
// level select and the level complete popup through that table, the program (--level) through startLevel.
#include <cstdint>

namespace screen_navigator {

/// Installs the table of screen changes; safe to call again.
void install();

/// Starts `level` at once, as a level chosen on the level select screen starts: SelectedLevel, then a new
/// play screen in place of the running one. Nothing is written to the store. Started this way no board was
/// played before it, so it is set up as if the level before had been (a level past the bands, 336 on, is
/// then played on the last band's board, which a player always comes from).
void startLevel(std::int32_t level);

}  // namespace screen_navigator
