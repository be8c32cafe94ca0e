/*
 * Forwards each screen change to one installed table, so install must run before the first
 * request.
 */
#include "shell/screen_changes.h"

#include <cstdio>
#include <cstdlib>

namespace screen_changes {
namespace {
Table& table() {
  static Table t;
  return t;
}

// All three operations are checked whichever was asked for, so a half-filled table aborts on first
// use instead of failing later.
const Table& installed() {
  const Table& t = table();
  if (!t.createScene || !t.addPopup || !t.hasPopup) {
    std::fputs("marblesort: a screen change was asked for before the application installed its screens\n", stderr);
    std::abort();
  }
  return t;
}
}  // namespace

void install(Table t) { table() = std::move(t); }

eng::Scene* createScene(Screen screen) { return installed().createScene(screen); }

ScreenLayer* addPopup(ScreenLayer& screen, Popup popup) { return installed().addPopup(screen, popup); }

bool hasPopup(const ScreenLayer& screen, Popup popup) { return installed().hasPopup(screen, popup); }

}  // namespace screen_changes
