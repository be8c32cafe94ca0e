/*
 * Plays a scripted session on the harness with a recording graphics device between the director
 * and the real one, then writes what was recorded as the asset log. The device is swapped in
 * before launch, so the first loads are recorded too, and swapped out before it is destroyed. Each
 * step of the script starts from the screen the previous one left, so the first failure ends the
 * session. parseLoggedAsset reads back the format that LoggingDevice writes; the two must change
 * together.
 */
#include "bench/memory/game_session.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "automation/game_harness.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "platform/desktop/sim_ad_network.h"
#include "screens/play/play_area.h"
#include "shell/globals.h"

namespace bench {
namespace {

// Passes everything on to the real device and notes what was asked for.
class LoggingDevice final : public eng::GraphicsDevice {
 public:
  explicit LoggingDevice(eng::GraphicsDevice& inner) : inner_(inner) {}
  eng::RefPtr<eng::Texture> loadTexture(const std::string& name) override {
    lines_.insert("image " + name);
    return inner_.loadTexture(name);
  }
  eng::RefPtr<eng::Texture> renderText(const std::string& text, const eng::TextStyle& style) override {
    // The text goes last because it may hold spaces, while the font name may not. Size 39.6 in
    // bold with the text Level 1 ends the line with 40 1 Level 1.
    lines_.insert("text " + style.font + " " + std::to_string(std::lround(style.size)) + " " +
                  (style.bold ? "1" : "0") + " " + text);
    return inner_.renderText(text, style);
  }
  eng::Renderer* renderer() override { return inner_.renderer(); }
  [[nodiscard]] const std::set<std::string>& lines() const { return lines_; }

 private:
  eng::GraphicsDevice& inner_;
  // A set, so an image or text asked for many times is logged, and later loaded by the raw side,
  // once.
  std::set<std::string> lines_;
};

bool ok(bool v, const char* what) {
  if (!v) std::fprintf(stderr, "bench_memory: %s\n", what);
  return v;
}

bool settle(GameHarness& game, double seconds) {
  // A failed scene wait skips the input wait, but the time below still passes.
  const bool fine = game.waitForScene() && game.waitForInput();
  game.advance(seconds);
  return fine;
}

// The interstitial the game shows between screens, closed as a player would.
void closeInterstitial(GameHarness& game) {
  if (game.sim() && game.sim()->closeFullScreen()) game.step();
}

bool visitMenus(GameHarness& game) {
  if (!ok(settle(game, 1.5) && game.tapControl("play") && settle(game, 1.0), "no level select screen")) return false;
  // Down the list and back to its top, where level 1 is.
  game.drag({288, 820}, {288, 300}, 0.5);
  game.advance(1.0);
  // The way back is longer, 600 against 520, to bring the list to its top for winLevelOne.
  game.drag({288, 300}, {288, 900}, 0.5);
  game.advance(1.5);
  if (!ok(game.tapControl("theme"), "no theme button")) return false;
  game.advance(1.5);
  return ok(game.tapControl("close"), "no close button on the theme picker") && settle(game, 1.0);
}

bool winLevelOne(GameHarness& game) {
  if (!ok(game.tapControl("level:1"), "no level 1 button")) return false;
  game.advance(0.8);
  closeInterstitial(game);
  if (!ok(settle(game, 1.5) && game.sceneName() == "PlayArea", "level 1 did not start")) return false;
  // Tube 2 then tube 1 is the whole solution; the next button is expected right after.
  if (!ok(game.tapControl("tube:2"), "no tube 2")) return false;
  game.advance(0.3);
  if (!ok(game.tapControl("tube:1"), "no tube 1")) return false;
  game.advance(2.0);
  if (!ok(game.tapControl("next"), "no level complete popup")) return false;
  game.advance(0.8);
  closeInterstitial(game);
  return settle(game, 2.0);
}

bool playLevel334(GameHarness& game) {
  SelectedLevel = 334;
  eng::Director::getInstance()->replaceScene(PlayArea::createScene());
  return ok(settle(game, 2.0) && game.sceneName() == "PlayArea", "level 334 did not start");
}

}  // namespace

bool playMemorySession(const std::string& assetLog) {
  GameHarness::Options o;
  o.window = {576, 1024};
  // Launching is put off until the recording device is in place.
  o.launch = false;
  GameHarness game(o);
  eng::GraphicsDevice& real = game.platform().graphics();
  LoggingDevice logging(real);
  eng::Director::getInstance()->setGraphics(&logging);
  eng::Director::getInstance()->setDrawEnabled(true);
  game.launch();
  const bool played = visitMenus(game) && winLevelOne(game) && playLevel334(game);
  // The recording device is destroyed before the harness, so the director must not keep its
  // pointer.
  eng::Director::getInstance()->setGraphics(&real);
  std::ofstream out(assetLog);
  for (const std::string& l : logging.lines()) out << l << '\n';
  return played && static_cast<bool>(out);
}

bool parseLoggedAsset(const std::string& line, LoggedAsset& out) {
  std::istringstream in(line);
  std::string kind;
  in >> kind;
  if (kind == "image") {
    out.image = true;
    std::getline(in >> std::ws, out.name);
    return !out.name.empty();
  }
  if (kind != "text") return false;
  out.image = false;
  int bold = 0;
  in >> out.font >> out.size >> bold;
  out.bold = bold != 0;
  // Drops just the one separator, so leading spaces in the text survive.
  std::getline(in.ignore(1), out.name);
  return static_cast<bool>(in) || !out.name.empty();
}

}  // namespace bench
