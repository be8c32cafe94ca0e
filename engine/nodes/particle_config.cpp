#include "engine/nodes/particle_config.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

#include "engine/core/asset_reader.h"
#include "engine/core/log.h"

namespace eng {
namespace {

using tinyxml2::XMLElement;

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
    if (e->QueryFloatText(&v) != tinyxml2::XML_SUCCESS) {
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
    float v = 0;
    switch (e->QueryFloatAttribute(attrName, &v)) {
      case tinyxml2::XML_SUCCESS:
        if (finite(v, name, attrName)) out = v;
        break;
      case tinyxml2::XML_NO_ATTRIBUTE:
        break;
      default:
        fail(strformat("<%s> attribute %s must be a number", name, attrName));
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
  if (!root || std::strcmp(root->Name(), "particles") != 0)
    return failWith("the root element must be <particles>");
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
  const std::optional<std::string> bytes = readAsset(assetName);
  if (!bytes) {
    if (error) *error = "no such asset";
    return std::nullopt;
  }
  return parseParticleConfig(*bytes, error);
}

}  // namespace eng
