#pragma once
// Boots the real game headless over a scripted ad service, with the store seeded as a test wants, and
// walks it to the screen a test starts from.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "automation/game_harness.h"
#include "engine/core/node_query.h"
#include "engine/nodes/button.h"
#include "engine/nodes/menu_item.h"
#include "engine/nodes/sprite.h"
#include "engine/services/asset_locator.h"
#include "engine/services/key_value_store.h"
#include "engine/services/recording_audio.h"
#include "shell/store_keys.h"
#include "tests/support/scripted_ads.h"

/// What the store holds at launch. A set first-run marker keeps the launch from seeding its defaults.
struct StoreSeed {
  std::optional<int> levelOpen = 1;  ///< nullopt: key missing
  int selectedBall = 1;
  bool unlock1 = false;
  bool unlock2 = false;
};

class MenusTest : public ::testing::Test {
 protected:
  static constexpr const char* kTap = "tap button.mp3";

  void boot(StoreSeed seed = {}) {
    GameHarness::Options o;
    o.ads = &ads;
    o.storePath = storePath;
    o.beforeLaunch = [seed](eng::HeadlessPlatform& p) {
      useSourceAssets(p);
      eng::KeyValueStore& s = p.store();
      s.setBool(keys::FirstTimeLaunch, true);
      if (seed.levelOpen) s.setInt(keys::LevelOpen, *seed.levelOpen);
      s.setInt(keys::SelectedBall, seed.selectedBall);
      s.setBool(keys::ThemeUnLock1, seed.unlock1);
      s.setBool(keys::ThemeUnLock2, seed.unlock2);
    };
    game = std::make_unique<GameHarness>(o);
    ASSERT_TRUE(game->waitForInput());
  }

  /// A new launch on the same store (set storePath before boot), with nothing seeded.
  void relaunch() {
    game.reset();
    GameHarness::Options o;
    o.ads = &ads;
    o.storePath = storePath;
    o.beforeLaunch = useSourceAssets;
    game = std::make_unique<GameHarness>(o);
    ASSERT_TRUE(game->waitForInput());
  }

  /// The layouts depend on the real image sizes: when no assets folder sits beside the test binary,
  /// use the source tree's.
  static void useSourceAssets(eng::HeadlessPlatform& p) {
    if (p.assetsFound()) return;
    p.assets() = eng::AssetLocator(MARBLESORT_SOURCE_DIR "/assets");
    ASSERT_TRUE(p.assets().findRoot("MONTSERRAT-SEMIBOLD.TTF").has_value());
  }

  /// Home → level select by the play button, input back on.
  void toLevelScreen() {
    ASSERT_TRUE(game->tapControl("play"));
    ASSERT_TRUE(waitForScreen("LevelScreen"));
    ASSERT_TRUE(game->waitForInput());
  }

  /// Frames until the running screen is `name` with no change pending (at most `limit` seconds).
  bool waitForScreen(const std::string& name, double limit = 3.0) {
    const double end = game->time() + limit;
    while ((game->sceneName() != name || eng::Director::getInstance()->pendingScene()) && game->time() < end)
      game->step();
    return game->sceneName() == name;
  }

  eng::Node* named(const std::string& name) const {
    return eng::findTopmostVisibleNamed(eng::Director::getInstance()->getRunningScene(), name);
  }
  /// The image a named sprite or menu item shows now ("" when there is no such node).
  std::string imageOf(const std::string& name) const {
    eng::Node* n = named(name);
    if (auto* s = dynamic_cast<eng::Sprite*>(n)) return s->texture()->source;
    if (auto* m = dynamic_cast<eng::MenuItemImage*>(n)) return m->normalImage()->source;
    if (auto* b = dynamic_cast<eng::Button*>(n)) return b->displayedImage()->source;
    return "";
  }
  int storeInt(const char* key) { return game->platform().store().getInt(key); }
  bool storeBool(const char* key) { return game->platform().store().getBool(key); }
  int adCalls(const std::string& op, const std::string& placement) const {
    int n = 0;
    for (const auto& [o, p] : ads.calls()) n += o == op && p == placement;
    return n;
  }
  eng::RecordingAudio& audio() { return game->platform().audio(); }

  std::string storePath;  ///< empty: a private store removed with the harness
  ScriptedAds ads;        // declared first: the harness (and the game) goes before it
  std::unique_ptr<GameHarness> game;
};
