// Resampling an image to the size it is drawn at: area averages when shrinking, linear when growing,
// mirrors, premultiplied alpha (no fringe from transparent neighbours), the tint as SDL applies it, and
// a block of a larger transparent picture.
#include "engine/backend/sdl/resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace eng;

namespace {

// ARGB8888.
constexpr ChannelShifts kArgb{16, 8, 0, 24};

std::uint32_t argb(int a, int r, int g, int b) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
         static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

int byteOf(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xffu); }

std::string str(std::uint32_t p) {
  return "(" + std::to_string(byteOf(p, 24)) + "," + std::to_string(byteOf(p, 16)) + "," +
         std::to_string(byteOf(p, 8)) + "," + std::to_string(byteOf(p, 0)) + ")";
}

bool near(std::uint32_t a, std::uint32_t b, int tol) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs(byteOf(a, s) - byteOf(b, s)) > tol) return false;
  return true;
}

struct Picture {
  int w, h;
  std::vector<std::uint32_t> px;
  bool opaque;
};

std::vector<std::uint32_t> run(const Picture& p, int w, int h, bool flipX = false, bool flipY = false,
                               Color4B tint = {255, 255, 255, 255}) {
  PixelBlock b{p.px.data(), p.w * 4, {0, 0, p.w, p.h}, p.w, p.h, p.opaque};
  ResampleSpec s;
  s.width = w;
  s.height = h;
  s.flipX = flipX;
  s.flipY = flipY;
  s.tint = tint;
  s.channels = kArgb;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  resample(b, s, {0, 0, w, h}, out.data(), w * 4);
  return out;
}

Picture grey(const std::vector<int>& values, int w, int h) {
  Picture p{w, h, {}, true};
  for (int v : values) p.px.push_back(argb(255, v, v, v));
  return p;
}

TEST(Resample, ShrinksByAreaGrowsLinearlyAndMirrors) {
  struct Case {
    const char* what;
    Picture in;
    int w, h;
    bool flipX, flipY;
    std::vector<int> expect;  // grey levels
  };
  const Case cases[] = {
      {"same size", grey({10, 90, 200, 255}, 4, 1), 4, 1, false, false, {10, 90, 200, 255}},
      {"halved: pairs averaged", grey({10, 30, 100, 200}, 4, 1), 2, 1, false, false, {20, 150}},
      {"three to two: by the share each covers", grey({0, 90, 180}, 3, 1), 2, 1, false, false, {30, 150}},
      {"doubled: between the centres", grey({0, 200}, 2, 1), 4, 1, false, false, {0, 50, 150, 200}},
      {"halved in height", grey({0, 100, 50, 250}, 1, 4), 1, 2, false, false, {50, 150}},
      {"mirrored across", grey({10, 20, 30, 40}, 4, 1), 4, 1, true, false, {40, 30, 20, 10}},
      {"mirrored upside down", grey({10, 20, 30}, 1, 3), 1, 3, false, true, {30, 20, 10}},
      {"halved and mirrored", grey({10, 30, 100, 200}, 4, 1), 2, 1, true, false, {150, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint32_t> out = run(c.in, c.w, c.h, c.flipX, c.flipY);
    ASSERT_EQ(out.size(), c.expect.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      const int v = c.expect[i];
      EXPECT_TRUE(near(out[i], argb(255, v, v, v), 1)) << i << ": " << str(out[i]);
    }
  }
}

TEST(Resample, TransparentNeighboursAddNoFringe) {
  // Opaque red beside a fully transparent pixel whose colour bits are green: averaged, half as opaque and
  // still pure red.
  const Picture p{2, 1, {argb(255, 255, 0, 0), argb(0, 0, 255, 0)}, false};
  const std::vector<std::uint32_t> out = run(p, 1, 1);
  EXPECT_TRUE(near(out[0], argb(128, 255, 0, 0), 1)) << str(out[0]);
  // Fully transparent pixels come out as zero.
  const Picture clear{2, 1, {argb(0, 10, 20, 30), argb(0, 40, 50, 60)}, false};
  EXPECT_EQ(run(clear, 1, 1)[0], 0u);
}

TEST(Resample, TheTintIsMultipliedInAsSdlModulatesWhenItDraws) {
  const Picture p{1, 1, {argb(255, 200, 100, 50)}, true};
  // Each channel × tint / 255, rounded down.
  EXPECT_EQ(run(p, 1, 1, false, false, {128, 255, 0, 128})[0], argb(128, 100, 100, 0));
  std::uint32_t tinted = 0;
  EXPECT_FALSE(tintPixels(p.px.data(), 4, 1, 1, {128, 255, 0, 128}, kArgb, &tinted, 4));
  EXPECT_EQ(tinted, argb(128, 100, 100, 0));
}

TEST(Resample, ABlockOfALargerPictureReachesOnlyItsPartOfTheResult) {
  // A 2 × 2 opaque block at (4, 4) of an 8 × 8 transparent picture, halved: one pixel at (2, 2).
  const std::vector<std::uint32_t> block(4, argb(255, 90, 90, 90));
  PixelBlock b{block.data(), 8, {4, 4, 2, 2}, 8, 8, false};
  ResampleSpec s;
  s.width = 4;
  s.height = 4;
  s.channels = kArgb;
  EXPECT_EQ(resampledReach(b, s), (PixelRect{2, 2, 1, 1}));
  std::vector<std::uint32_t> out(16, 0xdeadbeefu);
  EXPECT_FALSE(resample(b, s, {0, 0, 4, 4}, out.data(), 16));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], i == 10 ? argb(255, 90, 90, 90) : 0u) << i;
  // Mirrored, the block lands on the other side.
  s.flipX = true;
  EXPECT_EQ(resampledReach(b, s), (PixelRect{1, 2, 1, 1}));
}

}  // namespace
