#pragma once
// The application module's side of the screen changes: it knows every screen class and installs the table
// the screens change through (shell/screen_changes.h).
namespace screen_navigator {

/// Installs the table of screen changes; safe to call again.
void install();

}  // namespace screen_navigator
