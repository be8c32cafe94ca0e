/*
 * Gathers the state of the running game into one JSON object and writes it as indented text. The
 * director supplies time, scene and input state, the registered sections add their own keys, and
 * the caller's DumpSources supply audio, ads and host calls. Absent sources give empty or null
 * values, so the keys set here are present in every dump.
 */
#include "program/state_dump.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/core/director.h"
#include "engine/core/node_query.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/services/host_bridge.h"
#include "engine/services/recording_audio.h"
#include "program/dump/dump_sections.h"
#include "shell/screen_layer.h"

namespace {
using nlohmann::json;

// Null when there is no scene, during a transition, or when the scene's first child is not a
// ScreenLayer. Callers have to handle null.
ScreenLayer* runningScreen() {
  eng::Scene* s = eng::Director::getInstance()->getRunningScene();
  if (!s || s->isTransition() || s->getChildren().empty()) return nullptr;
  return dynamic_cast<ScreenLayer*>(s->getChildren().front());
}

json nodesSection() {
  json out = json::object();
  eng::Director* d = eng::Director::getInstance();
  eng::View* v = d->view();
  if (!v) return out;
  // Later in draw order wins, so the top-most control of a name is the one reported.
  for (eng::Node* n : eng::visibleNamedNodes(d->getRunningScene())) {
    const eng::Rect r = eng::worldRectOf(n);
    // The window's origin is top left while design y grows upwards, so maxY gives the top edge.
    // Corners that map to (100, 200) and (180, 240) are written as [100, 200, 80, 40]: left, top,
    // width, height.
    const eng::Vec2 a = v->designToWindow({r.minX(), r.maxY()});
    const eng::Vec2 b = v->designToWindow({r.maxX(), r.minY()});
    out[n->getName()] = {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  return out;
}
}  // namespace

json buildStateDump(const DumpSources& src) {
  eng::Director* d = eng::Director::getInstance();
  json dump;
  dump["time"] = d->time();
  eng::Scene* s = d->getRunningScene();
  ScreenLayer* screen = runningScreen();
  // The transition test comes before the screen's, as runningScreen() is null in both cases. Plain
  // "Scene" is left for a settled scene without a ScreenLayer in front.
  dump["scene"] = !s                  ? json(nullptr)
                  : s->isTransition() ? json("transition")
                  : screen            ? json(screen->className())
                                      : json("Scene");
  json popups = json::array();
  // Only direct children of the screen count as popups; a ScreenLayer nested deeper is not listed.
  if (screen)
    for (eng::Node* c : screen->getChildren())
      if (dynamic_cast<ScreenLayer*>(c)) popups.push_back(c->className());
  dump["popups"] = popups;
  dump["input"] = {{"dispatcher", d->getEventDispatcher().isEnabled()},
                   {"keys", screen ? json(screen->isKeypadEnabled()) : json(nullptr)}};
  // Sections write straight into the top level, so their names share one space with the fixed
  // keys: a section named like an earlier key replaces it, and one named like a later key, such as
  // `audio`, is itself replaced.
  for (const auto& [name, section] : dumpSections()) dump[name] = section();
  json audio = json::object();
  if (src.audio) {
    json effects = json::array();
    for (const auto& e : src.audio->effects()) effects.push_back(e.path);
    audio = {{"music", src.audio->musicPath()},
             {"musicVolume", src.audio->backgroundMusicVolume()},
             {"effectsVolume", src.audio->effectsVolume()},
             {"effects", effects},
             {"effectsCount", src.audio->effectCount()}};
  }
  dump["audio"] = audio;
  dump["vibrations"] = src.vibrations;
  // Records of calls keep the recent ones (RecentRecord's window) beside a count of them all.
  dump["ads"] = src.ads ? src.ads() : json::array();
  dump["adsCount"] = src.adCount;
  json host = json::array();
  if (src.host)
    for (const auto& c : src.host->calls()) host.push_back({c.method, c.signature});
  dump["host"] = host;
  dump["hostCount"] = src.host ? src.host->callCount() : 0;
  // Filled in only when no section supplied it, so a reader can look up `board` without testing
  // for the key.
  if (!dump.contains("board")) dump["board"] = nullptr;
  dump["nodes"] = nodesSection();
  return dump;
}

bool writeStateDump(const json& dump, const std::string& path) {
  const std::string text = dump.dump(2) + "\n";
  if (path == "-") {
    std::cout << text << std::flush;
    return true;
  }
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out << text;
  return static_cast<bool>(out);
}
