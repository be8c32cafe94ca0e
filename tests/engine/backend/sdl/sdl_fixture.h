#pragma once
// Shared bits of the SDL backend tests: SDL runs on its dummy drivers (no display, no sound card), test
// images are written by the tests themselves into a private temporary folder, and engine log lines are
// captured so "one log line" can be checked.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/nodes/texture_cache.h"
#include "tests/support/temp_dir.h"

namespace sdltest {

inline void useDummyDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

using TempDir = testsupport::TempDir;

/// Captures engine log lines for the object's life.
class LogCapture {
 public:
  LogCapture() {
    previous_ = eng::setLogSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  ~LogCapture() { eng::setLogSink(previous_); }
  /// Lines containing `needle`.
  [[nodiscard]] int count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;

 private:
  eng::LogSink previous_;
};

/// Writes a w × h PNG whose pixel (x, y) (y down) is colour(x, y), RGBA.
inline void writePng(const std::string& path, int w, int h, const std::function<SDL_Color(int, int)>& colour,
                     Uint32 format = SDL_PIXELFORMAT_ABGR8888) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const SDL_Color c = colour(x, y);
      SDL_Rect px{x, y, 1, 1};
      SDL_FillRect(s, &px, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    }
  ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
}

inline void writeSolidPng(const std::string& path, int w, int h, SDL_Color c,
                          Uint32 format = SDL_PIXELFORMAT_ABGR8888) {
  writePng(
      path, w, h, [c](int, int) { return c; }, format);
}

/// Pixel (x, y) of a surface, y down.
inline SDL_Color pixelAt(SDL_Surface* s, int x, int y) {
  SDL_Color c{0, 0, 0, 0};
  const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
  Uint32 v = 0;
  std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
  SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

inline bool near(SDL_Color c, int r, int g, int b, int tol = 3) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

inline std::string str(SDL_Color c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) +
         ")";
}

/// A TrueType file for text tests: the game's own font in the source tree, else a system one.
inline std::string testFont() {
  const std::string candidates[] = {std::string(MARBLESORT_SOURCE_DIR) + "/assets/MONTSERRAT-SEMIBOLD.TTF",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  for (const auto& c : candidates)
    if (std::filesystem::exists(c)) return c;
  return {};
}

/// Fresh director and texture cache around each test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useDummyDrivers();
    eng::Director::reset();
  }
  void TearDown() override {
    eng::Director::reset();
    eng::TextureCache::getInstance().clear();
  }
};

}  // namespace sdltest
