#pragma once
// The application object the platform drives: at launch it seeds the store on the first run, loads the
// chosen theme, prepares the ads and push services, fixes the 768 × 1024 design frame, starts the music and
// runs the home screen; in the background the frame loop stops, in the foreground it starts again.
#include <memory>

#include "engine/core/application.h"

class GameApplication : public eng::Application {
 public:
  GameApplication();
  ~GameApplication() override;

  /// Red, green, blue, alpha 8 bits; depth 24; stencil 8.
  void initContextAttributes() override;
  /// The launch sequence; returns true.
  bool didFinishLaunching() override;
  /// Stops the director's frame loop; nothing else.
  void didEnterBackground() override;
  /// Starts the director's frame loop again; nothing else.
  void willEnterForeground() override;

  static constexpr float kDesignWidth = 768.f;
  static constexpr float kDesignHeight = 1024.f;
  static constexpr float kScreenAspect = 9.f / 16.f;
  static constexpr float kMusicVolume = 0.15f;
  static constexpr const char* kMusic = "BGMusic.mp3";
  static constexpr const char* kViewName = "Marble Sort";
  /// The desktop window's icon (the game's icon at 64 px; the desktop's own icons are installed apart).
  static constexpr const char* kWindowIcon = "App_Icon.png";
};

/// The platform entry hook: makes the process's one application object, deleting an earlier one.
GameApplication& createGameApplication();
/// Deletes the application object (process end, tests).
void destroyGameApplication();
