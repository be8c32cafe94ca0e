#pragma once
// Value types for 2D geometry and colour, passed by value. Single precision throughout, as the game's
// layout is written against 32-bit floats; callers form products in double where they need to.
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
  float x = 0.f;
  float y = 0.f;
  constexpr Vec2() = default;
  constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
  float width = 0.f;
  float height = 0.f;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
};

struct Rect {
  Vec2 origin;  // lower-left corner
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  [[nodiscard]] constexpr float minX() const { return origin.x; }
  [[nodiscard]] constexpr float minY() const { return origin.y; }
  [[nodiscard]] constexpr float maxX() const { return origin.x + size.width; }
  [[nodiscard]] constexpr float maxY() const { return origin.y + size.height; }
  /// Inclusive on every edge, as hit tests on shared borders expect.
  [[nodiscard]] constexpr bool containsPoint(Vec2 p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
  [[nodiscard]] constexpr bool intersects(const Rect& o) const {
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
  }
  constexpr bool operator==(const Rect&) const = default;
};

/// Affine transform  [a c tx; b d ty]: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  [[nodiscard]] static constexpr Affine identity() { return {}; }
  [[nodiscard]] constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// this ∘ o: first o, then this.
  [[nodiscard]] constexpr Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  [[nodiscard]] Affine inverse() const {
    const float det = a * d - b * c;
    if (det == 0.f) return {0, 0, 0, 0, 0, 0};
    const float id = 1.f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
  }
  /// Axis-aligned bounds of a rectangle pushed through this transform.
  [[nodiscard]] Rect applyRect(const Rect& r) const;
  [[nodiscard]] constexpr bool isAxisAligned() const { return b == 0.f && c == 0.f; }
};

struct Color3B {
  std::uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
};

inline constexpr float kPi = 3.14159265358979323846f;

}  // namespace eng
