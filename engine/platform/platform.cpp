/*
 * Launches the application and forwards time and coordinate queries to the director and the
 * current view.
 */
#include "engine/platform/platform.h"

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/view.h"

namespace eng {

bool Platform::launch(Application& app) {
  // The application stays registered even when its launch returns false.
  setApplication(&app);
  app.initContextAttributes();
  return app.didFinishLaunching();
}

double Platform::time() const { return Director::getInstance()->time(); }

Vec2 Platform::designToWindow(Vec2 design) const { return view() ? view()->designToWindow(design) : design; }

}  // namespace eng
