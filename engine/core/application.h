#pragma once
// The application object the platform drives through its lifecycle callbacks. Exactly one exists per
// process; the platform owns it and calls, on the main thread: contextAttributes (before the view exists),
// didFinishLaunching, didEnterBackground and willEnterForeground.
#include <functional>
#include <string>

namespace eng {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  /// The live application object, or null.
  static Application* getInstance();

  /// Asks the engine for graphics context attributes (before the view exists).
  virtual void initContextAttributes() {}
  /// Launch finished; returns success.
  virtual bool didFinishLaunching() = 0;
  virtual void didEnterBackground() {}
  virtual void willEnterForeground() {}

  /// Opens a URL with the platform (the device service).
  void openURL(const std::string& url);
  using UrlOpener = std::function<void(const std::string&)>;
  static void setUrlOpener(UrlOpener f);
};

}  // namespace eng
