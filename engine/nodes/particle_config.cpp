#include "engine/nodes/particle_config.h"

#include <tinyxml2.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/core/asset_reader.h"
#include "engine/core/log.h"

namespace eng {
namespace {

using tinyxml2::XMLElement;

// A number as C's "%f" conversion reads one, which is what these files were first read with: white space
// and a sign may lead, the digits may be decimal or hexadecimal ("0x"), inf and nan count, and whatever
// follows the number is ignored.
bool readFloat(const char* text, float& out) {
  if (!text) return false;
  const char* p = text;
  const char* end = text + std::strlen(text);
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  if (p == end || *p == '-' || *p == '+') return false;  // one sign only
  float v = 0;
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library has no floating-point from_chars; its C library reads numbers the
  // same way, and only ever in the "C" locale.
  char* stop = nullptr;
  v = std::strtof(p, &stop);
  if (stop == p) return false;
#else
  std::from_chars_result r{p, std::errc::invalid_argument};
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    r = std::from_chars(p + 2, end, v, std::chars_format::hex);
  if (r.ec == std::errc::invalid_argument) r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    v = std::strtof(p, nullptr);  // rare: let the C library round to infinity or towards zero as before
  } else if (r.ec != std::errc{}) {
    return false;
  }
#endif
  out = negative ? -v : v;
  return true;
}

// Collects the first problem; every reader below is a no-op once one was found.
struct Reader {
  const XMLElement* root;
  std::string problem;

  [[nodiscard]] bool ok() const { return problem.empty(); }
  void fail(std::string p) {
    if (ok()) problem = std::move(p);
  }

  const XMLElement* child(const char* name) const { return root->FirstChildElement(name); }

  bool finite(float v, const char* where, const char* what) {
    if (std::isfinite(v)) return true;
    fail(strformat("<%s> %s is not a finite number", where, what));
    return false;
  }

  // Element text as a float; returns whether the element was there.
  bool text(const char* name, float& out) {
    const XMLElement* e = child(name);
    if (!e || !ok()) return false;
    float v = 0;
    if (!readFloat(e->GetText(), v)) {
      fail(strformat("<%s> must hold a number", name));
      return false;
    }
    if (!finite(v, name, "value")) return false;
    out = v;
    return true;
  }

  // An optional attribute; a present one that is not a number is an error.
  void attr(const XMLElement* e, const char* name, const char* attrName, float& out) {
    if (!ok()) return;
    const char* text = e->Attribute(attrName);
    if (!text) return;
    float v = 0;
    if (!readFloat(text, v)) {
      fail(strformat("<%s> attribute %s must be a number", name, attrName));
    } else if (finite(v, name, attrName)) {
      out = v;
    }
  }

  bool range(const char* name, ParticleConfig::Range& out) {
    const XMLElement* e = child(name);
    if (!e || !ok()) return false;
    if (!e->Attribute("value")) {
      fail(strformat("<%s> needs a value attribute", name));
      return false;
    }
    ParticleConfig::Range r;
    attr(e, name, "value", r.value);
    attr(e, name, "variance", r.variance);
    if (ok()) out = r;
    return ok();
  }

  void vec(const char* name, Vec2& out) {
    const XMLElement* e = child(name);
    if (!e || !ok()) return;
    Vec2 v;
    attr(e, name, "x", v.x);
    attr(e, name, "y", v.y);
    if (ok()) out = v;
  }

  bool colour(const char* name, Color4F& out) {
    const XMLElement* e = child(name);
    if (!e || !ok()) return false;
    Color4F c = out;
    attr(e, name, "r", c.r);
    attr(e, name, "g", c.g);
    attr(e, name, "b", c.b);
    attr(e, name, "a", c.a);
    if (ok()) out = c;
    return ok();
  }
};

}  // namespace

std::optional<ParticleConfig> parseParticleConfig(std::string_view xml, std::string* error) {
  auto failWith = [&](std::string p) -> std::optional<ParticleConfig> {
    if (error) *error = std::move(p);
    return std::nullopt;
  };
  tinyxml2::XMLDocument doc;
  if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS)
    return failWith(strformat("not a well-formed XML file (%s)", doc.ErrorStr()));
  const XMLElement* root = doc.RootElement();
  if (!root || std::strcmp(root->Name(), "particles") != 0) return failWith("the root element must be <particles>");
  if (root->Attribute("version") && root->IntAttribute("version", 0) != 1)
    return failWith(strformat("unsupported version \"%s\"", root->Attribute("version")));

  Reader in{root, {}};
  ParticleConfig c;

  const XMLElement* tex = in.child("texture");
  if (!tex || !tex->GetText() || !*tex->GetText()) return failWith("<texture> is missing or empty");
  c.texture = tex->GetText();

  const XMLElement* maxEl = in.child("maxParticles");
  if (!maxEl) return failWith("<maxParticles> is missing");
  if (maxEl->QueryIntText(&c.maxParticles) != tinyxml2::XML_SUCCESS)
    return failWith("<maxParticles> must be a whole number");
  if (c.maxParticles < 0 || c.maxParticles > 100000) return failWith("<maxParticles> must be 0..100000");

  in.text("duration", c.duration);
  const bool hasRate = in.text("emissionRate", c.emissionRate);
  in.range("life", c.life);
  in.range("speed", c.speed);
  in.range("angle", c.angle);
  in.vec("gravity", c.gravity);
  in.vec("sourceVariance", c.sourceVariance);
  in.range("startSize", c.startSize);
  if (!in.range("endSize", c.endSize)) c.endSize = c.startSize;
  in.range("startSpin", c.startSpin);
  if (!in.range("endSpin", c.endSpin)) c.endSpin = c.startSpin;
  in.colour("startColor", c.startColor);
  in.colour("startColorVariance", c.startColorVariance);
  c.endColor = c.startColor;
  in.colour("endColor", c.endColor);
  c.endColorVariance = c.startColorVariance;
  in.colour("endColorVariance", c.endColorVariance);
  if (const XMLElement* b = in.child("blend")) {
    const char* v = b->GetText();
    if (v && std::strcmp(v, "additive") == 0)
      c.blend = BlendMode::Additive;
    else if (v && std::strcmp(v, "alpha") == 0)
      c.blend = BlendMode::Alpha;
    else
      in.fail("<blend> must be additive or alpha");
  }
  if (!in.ok()) return failWith(in.problem);
  if (c.life.value < 0) return failWith("<life> value must not be negative");
  if (c.emissionRate < 0) return failWith("<emissionRate> must not be negative");
  if (!hasRate) c.emissionRate = c.life.value > 0 ? static_cast<float>(c.maxParticles) / c.life.value : 0.f;
  return c;
}

std::optional<ParticleConfig> loadParticleConfig(const std::string& assetName, std::string* error) {
  // What each file gave, for the asset reader it was read through. Every tube of a board has a burst from
  // the same file, so without this a board build would read and parse it once per tube.
  struct Loaded {
    std::optional<ParticleConfig> config;
    std::string error;
  };
  static std::unordered_map<std::string, Loaded> loaded;
  static std::uint64_t loadedGeneration = 0;
  if (loadedGeneration != assetReaderGeneration()) {
    loaded.clear();
    loadedGeneration = assetReaderGeneration();
  }
  auto it = loaded.find(assetName);
  if (it == loaded.end()) {
    Loaded l;
    if (const std::optional<std::string> bytes = readAsset(assetName)) {
      l.config = parseParticleConfig(*bytes, &l.error);
    } else {
      l.error = "no such asset";
    }
    it = loaded.emplace(assetName, std::move(l)).first;
  }
  if (!it->second.config && error) *error = it->second.error;
  return it->second.config;
}

}  // namespace eng
