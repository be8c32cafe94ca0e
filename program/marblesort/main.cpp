// marblesort: the game on a desktop (SDL2 window) or headless (off-screen, for tests and automation). The
// only place that picks a platform; everything after that is the same session over it.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/asset_manifest.h"
#include "app/game_application.h"
#include "engine/backend/headless/headless_platform.h"
#include "engine/backend/sdl/sdl_asset_check.h"
#include "engine/backend/sdl/sdl_platform.h"
#include "engine/services/asset_locator.h"
#include "engine/services/sqlite_store.h"
#include "program/marblesort/replay_file.h"
#include "program/marblesort/stop_signals.h"
#include "program/options.h"
#include "program/replay.h"
#include "program/save_file_outputs.h"
#include "program/session.h"
#include "program/version.h"

namespace {

std::unique_ptr<eng::Platform> makePlatform(const ProgramOptions& o) {
  if (o.headless) {
    eng::HeadlessOptions h;
    h.windowSize = o.sizeGiven ? eng::Size{float(o.width), float(o.height)} : eng::Size{576, 1024};
    h.storePath = o.storePath;
    h.assetsDir = o.assetsDir;
    h.echoLog = true;
    return std::make_unique<eng::HeadlessPlatform>(h);
  }
  eng::SdlPlatformOptions s;
  s.window.title = GameApplication::kViewName;
  s.window.icon = GameApplication::kWindowIcon;
  // Without --size the window is a phone's shape, as tall as the desktop comfortably allows.
  s.window.width = o.sizeGiven ? o.width : 0;
  s.window.height = o.sizeGiven ? o.height : 0;
  s.storePath = o.storePath;
  s.assetsDir = o.assetsDir;
  // A still screen draws nothing and the window sleeps: only what changed is drawn, into a kept picture.
  s.redrawOnlyChanges = true;
  s.keepPicture = true;
  return std::make_unique<eng::SdlPlatform>(s);
}

// The assets folder, and in it every file the game names, whole and of its kind; else what is missing or
// damaged. Checked before a platform is made, so a start that fails shows nothing and makes no file. The
// folder is the first that holds the game's font; when none does, the first that exists is still the one
// meant, so the check can name what it lacks.
std::optional<std::string> checkedAssetsFolder(const std::string& explicitDir) {
  const std::vector<eng::AssetEntry> names = gameAssetEntries();
  const auto font =
      std::find_if(names.begin(), names.end(), [](const eng::AssetEntry& a) { return a.kind == eng::AssetKind::Font; });
  eng::AssetLocator assets(explicitDir);
  if (!assets.findRoot(font != names.end() ? font->name : std::string()) && !assets.findRoot({})) {
    std::fprintf(stderr, "marblesort: the assets folder was not found; searched:\n");
    for (const auto& f : assets.searched()) std::fprintf(stderr, "  %s\n", f.c_str());
    return std::nullopt;
  }
  const std::vector<std::string> problems = eng::checkAssetFiles(assets, names);
  if (problems.empty()) return assets.root();
  std::fprintf(stderr, "marblesort: the assets in %s are incomplete or damaged:\n", assets.root()->c_str());
  for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedOptions parsed = parseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "marblesort: %s\n%s", parsed.error.c_str(), usageText().c_str());
    return 2;
  }
  const ProgramOptions& o = *parsed.options;
  if (o.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("marblesort %s\n", programVersion());
    return 0;
  }
  eng::setLogLevel(o.logLevel);
  std::optional<ParsedReplay> replay;
  if (!o.replayFile.empty()) {
    std::string error;
    replay = readReplay(o.replayFile, error);
    if (!replay) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  if (o.headless && !replay && !o.until) {
    std::fprintf(stderr, "marblesort: --headless needs --replay FILE or --until T to know when to stop\n");
    return 2;
  }
  // Nothing the run writes may land on the save file (headless without --store saves in a folder of its own).
  const std::string store = !o.storePath.empty() ? o.storePath : o.headless ? std::string() : eng::defaultStorePath();
  if (const auto why = outputOverSaveFile(o, replay ? &*replay : nullptr, store)) {
    std::fprintf(stderr, "%s\n", why->c_str());
    return 2;
  }

  // Before the platform makes its temporary folder, so no signal can leave it behind.
  if (o.headless) catchStopSignals();
  const std::optional<std::string> assetsDir = checkedAssetsFolder(o.assetsDir);
  if (!assetsDir) return 1;
  ProgramOptions checked = o;
  checked.assetsDir = *assetsDir;
  const std::unique_ptr<eng::Platform> platform = makePlatform(checked);
  std::string error;
  if (!platform->start(&error)) {
    std::fprintf(stderr, "marblesort: %s\n", error.c_str());
    return platform->storeRefused() ? 2 : 1;
  }
  Session session(o, replay, *platform);
  while (!stopSignalled() && session.step()) platform->waitForNextFrame();
  return session.finish();
}
