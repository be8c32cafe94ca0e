#pragma once
// A small board for the tests of frames drawn only where they changed: a shaded background, a
// see-through tube and two see-through balls overlapping in it, on a 120 × 100 design frame. Whatever is
// drawn out of order or left stale shows. The changes each move or restack something on it.
#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "engine/nodes/sprite.h"

namespace sdltest {

struct BallScene {
  eng::Sprite* tube = nullptr;
  eng::Sprite* low = nullptr;
  eng::Sprite* high = nullptr;
};

/// Writes the scene's images with `png(name, w, h, colour)`, then adds them with `sprite(name, at)`.
inline BallScene makeBallScene(
    const std::function<void(const std::string&, int, int, std::function<SDL_Color(int, int)>)>& png,
    const std::function<eng::Sprite*(const std::string&, eng::Vec2)>& sprite) {
  png("bg.png", 120, 100, [](int x, int y) { return SDL_Color{Uint8(x * 2), Uint8(y * 2), 90, 255}; });
  png("ball.png", 20, 20, [](int x, int y) {
    const int dx = x - 10, dy = y - 10;
    return dx * dx + dy * dy < 90 ? SDL_Color{250, Uint8(40 + 8 * x), 20, 170} : SDL_Color{0, 0, 0, 0};
  });
  png("tube.png", 30, 60, [](int, int) { return SDL_Color{220, 220, 230, 110}; });
  sprite("bg.png", {60, 50});
  BallScene s;
  s.tube = sprite("tube.png", {40, 50});
  s.low = sprite("ball.png", {40, 32});
  s.high = sprite("ball.png", {44, 44});
  return s;
}

struct BallChange {
  const char* name;
  void (*apply)(const BallScene& s);
};

inline const BallChange kBallChanges[] = {
    {"a ball moved",
     [](const BallScene& s) {
       s.high->setPosition({51, 47});
     }},
    {"the lower ball raised over the other", [](const BallScene& s) { s.low->setLocalZOrder(5); }},
    {"a ball gone", [](const BallScene& s) { s.low->setVisible(false); }},
    {"the tube moved under the balls",
     [](const BallScene& s) {
       s.tube->setPosition({43, 52});
     }},
    {"two balls moved far apart",
     [](const BallScene& s) {
       s.low->setPosition({12, 12});
       s.high->setPosition({105, 85});
     }},
};

}  // namespace sdltest
