#include "engine/backend/sdl/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace eng {
namespace {

// For every target index along one axis, the source indices it reads and their weights (summing to 1).
struct Taps {
  std::vector<int> first, count;  // into index / weight
  std::vector<int> index;
  std::vector<float> weight;
};

Taps tapsFor(int source, int target, bool flip) {
  Taps t;
  t.first.resize(static_cast<std::size_t>(target));
  t.count.resize(static_cast<std::size_t>(target));
  const double ratio = static_cast<double>(source) / target;
  for (int o = 0; o < target; ++o) {
    const int i = flip ? target - 1 - o : o;
    t.first[static_cast<std::size_t>(o)] = static_cast<int>(t.index.size());
    if (target < source) {
      // Shrinking: the source interval the target pixel covers, each source pixel by its overlap.
      const double lo = i * ratio, hi = (i + 1) * ratio;
      for (int j = static_cast<int>(std::floor(lo)); j < static_cast<int>(std::ceil(hi)) && j < source; ++j) {
        const double w = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
        if (w <= 0) continue;
        t.index.push_back(j);
        t.weight.push_back(static_cast<float>(w / ratio));
      }
    } else {
      // Growing (or the same size): between the two nearest source centres.
      const double c = (i + 0.5) * ratio - 0.5;
      const int j0 = static_cast<int>(std::floor(c));
      const double f = c - j0;
      const int a = std::clamp(j0, 0, source - 1), b = std::clamp(j0 + 1, 0, source - 1);
      if (a == b || f == 0) {
        t.index.push_back(f == 0 ? a : b);
        t.weight.push_back(1.f);
      } else {
        t.index.push_back(a);
        t.weight.push_back(static_cast<float>(1 - f));
        t.index.push_back(b);
        t.weight.push_back(static_cast<float>(f));
      }
    }
    t.count[static_cast<std::size_t>(o)] = static_cast<int>(t.index.size()) - t.first[static_cast<std::size_t>(o)];
  }
  return t;
}

// The target indices whose taps reach source indices [lo, hi).
std::pair<int, int> reach(const Taps& t, int lo, int hi) {
  int first = -1, last = -2;
  for (std::size_t o = 0; o < t.first.size(); ++o) {
    const int f = t.first[o];
    for (int k = f; k < f + t.count[o]; ++k) {
      if (t.index[static_cast<std::size_t>(k)] >= lo && t.index[static_cast<std::size_t>(k)] < hi) {
        if (first < 0) first = static_cast<int>(o);
        last = static_cast<int>(o);
        break;
      }
    }
  }
  return {first, last};
}

std::array<int, 4> shifts(ChannelShifts c) { return {c.r, c.g, c.b, c.a}; }

std::uint32_t channel(std::uint32_t p, int shift) { return (p >> shift) & 0xffu; }

}  // namespace

bool tintPixels(const std::uint32_t* src, int srcPitch, int w, int h, Color4B tint, ChannelShifts channels,
                std::uint32_t* out, int outPitch) {
  const std::array<int, 4> sh = shifts(channels);
  const std::array<std::uint32_t, 4> t{tint.r, tint.g, tint.b, tint.a};
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(src) +
                                                              static_cast<std::ptrdiff_t>(y) * srcPitch);
    auto* dst = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                                 static_cast<std::ptrdiff_t>(y) * outPitch);
    for (int x = 0; x < w; ++x) {
      std::uint32_t px = 0;
      for (std::size_t c = 0; c < 4; ++c) px |= (channel(row[x], sh[c]) * t[c] / 255u) << sh[c];
      opaque = opaque && channel(px, sh[3]) == 255u;
      dst[x] = px;
    }
  }
  return opaque;
}

PixelRect resampledReach(const PixelBlock& src, const ResampleSpec& spec) {
  if (src.part.empty() || spec.width <= 0 || spec.height <= 0) return {};
  const Taps tx = tapsFor(src.width, spec.width, spec.flipX);
  const Taps ty = tapsFor(src.height, spec.height, spec.flipY);
  const auto [x0, x1] = reach(tx, src.part.x, src.part.x + src.part.w);
  const auto [y0, y1] = reach(ty, src.part.y, src.part.y + src.part.h);
  if (x0 < 0 || y0 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool resample(const PixelBlock& src, const ResampleSpec& spec, PixelRect area, std::uint32_t* out, int outPitch) {
  const Taps tx = tapsFor(src.width, spec.width, spec.flipX);
  const Taps ty = tapsFor(src.height, spec.height, spec.flipY);
  const std::array<int, 4> sh = shifts(spec.channels);
  const std::array<std::uint32_t, 4> tint{spec.tint.r, spec.tint.g, spec.tint.b, spec.tint.a};
  const int bw = src.part.w;
  // One source row band, filtered vertically, premultiplied: four floats a pixel of the block's width.
  std::vector<float> band(static_cast<std::size_t>(bw) * 4);
  bool opaque = true;
  for (int oy = area.y; oy < area.y + area.h; ++oy) {
    std::fill(band.begin(), band.end(), 0.f);
    const int fy = ty.first[static_cast<std::size_t>(oy)];
    for (int k = fy; k < fy + ty.count[static_cast<std::size_t>(oy)]; ++k) {
      const int sy = ty.index[static_cast<std::size_t>(k)] - src.part.y;
      if (sy < 0 || sy >= src.part.h) continue;
      const float wv = ty.weight[static_cast<std::size_t>(k)];
      const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(src.pixels) +
                                                                static_cast<std::ptrdiff_t>(sy) * src.pitch);
      float* b = band.data();
      for (int x = 0; x < bw; ++x, b += 4) {
        const std::uint32_t p = row[x];
        const float a = static_cast<float>(channel(p, sh[3]));
        if (a == 0) continue;
        const float wa = wv * a / 255.f;
        b[0] += wa * static_cast<float>(channel(p, sh[0]));
        b[1] += wa * static_cast<float>(channel(p, sh[1]));
        b[2] += wa * static_cast<float>(channel(p, sh[2]));
        b[3] += wv * a;
      }
    }
    auto* dst = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) +
                                                 static_cast<std::ptrdiff_t>(oy - area.y) * outPitch);
    for (int ox = area.x; ox < area.x + area.w; ++ox) {
      float acc[4] = {0, 0, 0, 0};
      const int fx = tx.first[static_cast<std::size_t>(ox)];
      for (int k = fx; k < fx + tx.count[static_cast<std::size_t>(ox)]; ++k) {
        const int sx = tx.index[static_cast<std::size_t>(k)] - src.part.x;
        if (sx < 0 || sx >= bw) continue;
        const float wh = tx.weight[static_cast<std::size_t>(k)];
        const float* b = &band[static_cast<std::size_t>(sx) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += wh * b[c];
      }
      std::uint32_t px = 0;
      const long alpha = std::lround(acc[3]);
      if (alpha > 0) {
        const auto a = static_cast<std::uint32_t>(std::min(alpha, 255L));
        for (int c = 0; c < 3; ++c) {
          const auto v = static_cast<std::uint32_t>(std::clamp(std::lround(acc[c] * 255.f / acc[3]), 0L, 255L));
          px |= (v * tint[static_cast<std::size_t>(c)] / 255u) << sh[static_cast<std::size_t>(c)];
        }
        const std::uint32_t ta = a * tint[3] / 255u;
        px |= ta << sh[3];
        opaque = opaque && ta == 255u;
      } else {
        opaque = false;
      }
      dst[ox - area.x] = px;
    }
  }
  return opaque;
}

}  // namespace eng
