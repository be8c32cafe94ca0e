/*
 * Keeps a pointer to the most recently constructed application and hands URLs to one replaceable
 * opener, logging an error when none is set.
 */
#include "engine/core/application.h"

#include "engine/core/log.h"

namespace eng {
namespace {
Application* g_app = nullptr;
Application::UrlOpener& opener() {
  static Application::UrlOpener o;
  return o;
}
}  // namespace

Application::Application() { g_app = this; }

Application::~Application() {
  // A later application may hold the slot by now, so only its current holder clears it.
  if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

void Application::openURL(const std::string& url) {
  if (opener())
    opener()(url);
  else
    logErrorf("openURL: no platform handler for %s", url.c_str());
}

void Application::setUrlOpener(UrlOpener f) { opener() = std::move(f); }

}  // namespace eng
