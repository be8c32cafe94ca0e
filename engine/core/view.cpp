#include "engine/core/view.h"

namespace eng {
namespace {
View::Factory& factory() {
  static View::Factory f;
  return f;
}
ContextAttributes& attrs() {
  static ContextAttributes a;
  return a;
}
}  // namespace

void View::setFactory(Factory f) { factory() = std::move(f); }

std::unique_ptr<View> View::create(const std::string& name) {
  if (!factory()) return nullptr;
  auto v = factory()(name);
  if (v) v->name = name;
  return v;
}

void View::setContextAttributes(const ContextAttributes& a) { attrs() = a; }
ContextAttributes View::contextAttributes() { return attrs(); }

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
  if (w <= 0 || h <= 0) return;
  design_ = {w, h};
  hasDesign_ = true;
}

float View::scaleX() const {
  const Size d = getDesignResolutionSize();
  return d.width > 0 ? frame_.width / d.width : 1.f;
}

float View::scaleY() const {
  const Size d = getDesignResolutionSize();
  return d.height > 0 ? frame_.height / d.height : 1.f;
}

Vec2 View::windowToView(Vec2 px) const { return {px.x / scaleX(), px.y / scaleY()}; }

Vec2 View::designToWindow(Vec2 d) const {
  const Size ds = getDesignResolutionSize();
  return {d.x * scaleX(), (ds.height - d.y) * scaleY()};
}

}  // namespace eng
