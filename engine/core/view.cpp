/*
 * Maps between window pixels and design units by way of the fitted screen rectangle, which is
 * worked out afresh on each call, so a new window size or aspect takes effect at once. The factory
 * and context attributes are shared by all views. create() returns null until a factory is set.
 */
#include "engine/core/view.h"

#include <cmath>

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

void View::setDesignSize(float w, float h, FitPolicy) {
  if (w <= 0 || h <= 0) return;
  design_ = {w, h};
  hasDesign_ = true;
}

Rect View::screenRectIn(Size area, float aspect) {
  if (aspect <= 0 || area.width <= 0 || area.height <= 0) return {0, 0, area.width, area.height};
  // Whole pixels, so the screen's edges fall on pixel borders and the sides share the leftover evenly.
  float w = area.width;
  // Tries the full width first. For 1920x1080 at 9:16 the height would be 3413, too tall, so the
  // height becomes 1080, the width 607.5 rounds to 608, and x starts at 656.
  float h = std::round(w / aspect);
  if (h > area.height) {
    h = area.height;
    w = std::round(h * aspect);
  }
  return {std::floor((area.width - w) / 2), std::floor((area.height - h) / 2), w, h};
}

bool View::isOnScreen(Vec2 px) const {
  const Rect r = screenRect();
  // The right and bottom edges are excluded: a 100 pixel wide screen starting at 0 ends before
  // 100.
  return px.x >= r.minX() && px.x < r.maxX() && px.y >= r.minY() && px.y < r.maxY();
}

void View::shake(double now, float seconds) {
  if (!(seconds > 0)) return;
  shakeFrom_ = now;
  shakeUntil_ = now + seconds;
}

Vec2 View::shakeOffset(double now) const {
  if (now < shakeFrom_ || now >= shakeUntil_) return {};
  const double t = now - shakeFrom_;
  // The range check above also rules out a zero-length shake, so this never divides by zero. On a
  // 1000 pixel wide screen, 0.01 s into a 0.4 s shake, the swing is 12 * 0.975, rounded to 12.
  const double fade = 1.0 - t / (shakeUntil_ - shakeFrom_);
  const double amplitude = kShakeWidth * screenRect().size.width;
  return {static_cast<float>(std::round(amplitude * fade * std::sin(2 * 3.14159265358979 * kShakeCyclesPerSecond * t))),
          0};
}

float View::scaleX() const {
  const Size d = designSize();
  return d.width > 0 ? screenRect().size.width / d.width : 1.f;
}

float View::scaleY() const {
  const Size d = designSize();
  return d.height > 0 ? screenRect().size.height / d.height : 1.f;
}

Vec2 View::windowToView(Vec2 px) const {
  const Rect r = screenRect();
  // Nothing is clamped: a pixel left of the screen gives a negative x.
  return {(px.x - r.minX()) / scaleX(), (px.y - r.minY()) / scaleY()};
}

Vec2 View::designToWindow(Vec2 d) const {
  const Size ds = designSize();
  const Rect r = screenRect();
  return {r.minX() + d.x * scaleX(), r.minY() + (ds.height - d.y) * scaleY()};
}

}  // namespace eng
