#include "engine/backend/sdl/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace eng {
namespace {

// Packed pixels are filtered a byte at a time, two bytes to a 32-bit word (bytes 0 and 2 in one, 1 and 3
// in the other): with weights of 1/256 that add up to 256, no lane can overflow into the next.
constexpr std::uint32_t kLow = 0x00ff00ffu;

// For every target index along one axis, the run of source indices it reads (from start, span of
// them, contiguous) and their weights in 256ths, adding up to 256; unused places weigh 0.
struct Taps {
  int span = 1;
  std::vector<int> start;
  std::vector<std::uint32_t> weight;  // span a target index
};

Taps tapsFor(int source, int target, bool flip) {
  const double ratio = static_cast<double>(source) / target;
  std::vector<std::vector<std::pair<int, double>>> all(static_cast<std::size_t>(target));
  Taps t;
  for (int o = 0; o < target; ++o) {
    const int i = flip ? target - 1 - o : o;
    auto& one = all[static_cast<std::size_t>(o)];
    if (target < source) {
      // Shrinking: the source interval the target pixel covers, each source pixel by its overlap.
      const double lo = i * ratio, hi = (i + 1) * ratio;
      for (int j = static_cast<int>(std::floor(lo)); j < static_cast<int>(std::ceil(hi)) && j < source; ++j) {
        const double w = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
        if (w > 0) one.emplace_back(j, w / ratio);
      }
    } else {
      // Growing (or the same size): between the two nearest source centres.
      const double c = (i + 0.5) * ratio - 0.5;
      const int j0 = static_cast<int>(std::floor(c));
      const double f = c - j0;
      if (j0 < 0 || f == 0) one.emplace_back(std::max(j0, 0), j0 < 0 ? 1.0 : 1 - f);
      if (j0 >= 0 && f != 0) {
        if (j0 + 1 < source) {
          one.emplace_back(j0, 1 - f);
          one.emplace_back(j0 + 1, f);
        } else {
          one.emplace_back(source - 1, 1.0);
        }
      }
    }
    t.span = std::max(t.span, one.back().first - one.front().first + 1);
  }
  t.start.resize(static_cast<std::size_t>(target));
  t.weight.assign(static_cast<std::size_t>(target) * static_cast<std::size_t>(t.span), 0);
  for (int o = 0; o < target; ++o) {
    const auto& one = all[static_cast<std::size_t>(o)];
    t.start[static_cast<std::size_t>(o)] = one.front().first;
    // Whole 256ths, the rounding error given to the heaviest tap so they add up to 256 exactly.
    std::uint32_t* w = &t.weight[static_cast<std::size_t>(o) * static_cast<std::size_t>(t.span)];
    int sum = 0, heaviest = 0;
    for (const auto& [j, f] : one) {
      const int k = j - one.front().first;
      w[k] += static_cast<std::uint32_t>(std::lround(f * 256));
      if (w[k] > w[heaviest]) heaviest = k;
    }
    for (int k = 0; k < t.span; ++k) sum += static_cast<int>(w[k]);
    w[heaviest] = static_cast<std::uint32_t>(static_cast<int>(w[heaviest]) + 256 - sum);
  }
  return t;
}

// The target indices whose taps reach source indices [lo, hi).
std::pair<int, int> reach(const Taps& t, int lo, int hi) {
  int first = -1, last = -2;
  for (std::size_t o = 0; o < t.start.size(); ++o) {
    for (int k = 0; k < t.span; ++k) {
      const int j = t.start[o] + k;
      if (t.weight[o * static_cast<std::size_t>(t.span) + static_cast<std::size_t>(k)] == 0 || j < lo || j >= hi)
        continue;
      if (first < 0) first = static_cast<int>(o);
      last = static_cast<int>(o);
      break;
    }
  }
  return {first, last};
}

inline std::uint32_t channel(std::uint32_t p, int shift) { return (p >> shift) & 0xffu; }

// A weighted sum of packed pixels, byte by byte.
struct Sum {
  std::uint32_t lo = 0, hi = 0;
  void add(std::uint32_t p, std::uint32_t w) {
    lo += (p & kLow) * w;
    hi += ((p >> 8) & kLow) * w;
  }
  [[nodiscard]] std::uint32_t pixel() const {
    return (((lo + 0x00800080u) >> 8) & kLow) | ((hi + 0x00800080u) & ~kLow);
  }
};

// Colour times alpha / 255, exactly rounded, for every byte but alpha's.
inline std::uint32_t premultiply(std::uint32_t p, int alphaShift) {
  const std::uint32_t a = channel(p, alphaShift);
  if (a == 255) return p;
  if (a == 0) return 0;
  std::uint32_t lo = (p & kLow) * a + 0x00800080u;
  lo = ((lo + ((lo >> 8) & kLow)) >> 8) & kLow;
  std::uint32_t hi = ((p >> 8) & kLow) * a + 0x00800080u;
  hi = (hi + ((hi >> 8) & kLow)) & ~kLow;
  return ((lo | hi) & ~(0xffu << alphaShift)) | a << alphaShift;
}

// 255 · 65536 / a, to divide by a with a multiplication.
const std::array<std::uint32_t, 256>& reciprocals() {
  static const std::array<std::uint32_t, 256> r = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t a = 1; a < 256; ++a) t[a] = (255u * 65536u + a / 2) / a;
    return t;
  }();
  return r;
}

inline std::uint32_t unpremultiply(std::uint32_t p, int alphaShift) {
  const std::uint32_t a = channel(p, alphaShift);
  if (a == 255 || a == 0) return a == 0 ? 0 : p;
  const std::uint32_t r = reciprocals()[a];
  std::uint32_t out = a << alphaShift;
  for (int shift = 0; shift < 32; shift += 8)
    if (shift != alphaShift) out |= std::min(255u, (channel(p, shift) * r + 32768u) >> 16) << shift;
  return out;
}

std::uint32_t tinted(std::uint32_t p, const std::array<std::uint32_t, 4>& tint, ChannelShifts c) {
  const int sh[4] = {c.r, c.g, c.b, c.a};
  std::uint32_t out = 0;
  for (std::size_t i = 0; i < 4; ++i) out |= (channel(p, sh[i]) * tint[i] / 255u) << sh[i];
  return out;
}

const std::uint32_t* rowOf(const std::uint32_t* pixels, int pitch, int y) {
  return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
}

}  // namespace

bool tintPixels(const std::uint32_t* src, int srcPitch, int w, int h, Color4B tint, ChannelShifts channels,
                std::uint32_t* out, int outPitch) {
  const std::array<std::uint32_t, 4> t{tint.r, tint.g, tint.b, tint.a};
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = rowOf(src, srcPitch, y);
    auto* dst = const_cast<std::uint32_t*>(rowOf(out, outPitch, y));
    for (int x = 0; x < w; ++x) {
      dst[x] = tinted(row[x], t, channels);
      opaque = opaque && channel(dst[x], channels.a) == 255u;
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

namespace {

// One target row from the block's row in `inner` (with its margins): `Span` taps a pixel, known when it
// is small so the loop unrolls.
template <int Span>
bool filterRow(const std::uint32_t* inner, int bw, const Taps& tx, int offset, PixelRect area, bool solid,
               const std::array<std::uint32_t, 4>& tint, bool plainTint, ChannelShifts channels, std::uint32_t* dst) {
  const int span = Span > 0 ? Span : tx.span;
  const int as = channels.a;
  bool opaque = true;
  for (int ox = area.x; ox < area.x + area.w; ++ox) {
    const std::uint32_t* w = &tx.weight[static_cast<std::size_t>(ox) * static_cast<std::size_t>(span)];
    const int x0 = tx.start[static_cast<std::size_t>(ox)] - offset;
    Sum s;
    if (x0 + span > 0 && x0 < bw) {
      const std::uint32_t* from = inner + x0;
      for (int k = 0; k < span; ++k) s.add(from[k], w[k]);
    }
    std::uint32_t p = s.pixel();
    if (!solid) p = unpremultiply(p, as);
    if (!plainTint) p = tinted(p, tint, channels);
    const bool clear = channel(p, as) == 0;
    opaque = opaque && channel(p, as) == 255u;
    *dst++ = clear ? 0u : p;
  }
  return opaque;
}

}  // namespace

bool resample(const PixelBlock& src, const ResampleSpec& spec, PixelRect area, std::uint32_t* out, int outPitch) {
  const Taps tx = tapsFor(src.width, spec.width, spec.flipX);
  const Taps ty = tapsFor(src.height, spec.height, spec.flipY);
  const int as = spec.channels.a;
  const std::array<std::uint32_t, 4> tint{spec.tint.r, spec.tint.g, spec.tint.b, spec.tint.a};
  const bool plainTint = tint[0] == 255 && tint[1] == 255 && tint[2] == 255 && tint[3] == 255;
  const int bw = src.part.w, bh = src.part.h;
  // One row of the block at a time, premultiplied (an opaque picture already is) and filtered vertically,
  // with transparent margins as wide as a tap run, so no tap needs a bounds check.
  const int margin = tx.span;
  std::vector<std::uint32_t> band(static_cast<std::size_t>(bw + 2 * margin), 0);
  std::uint32_t* inner = band.data() + margin;
  bool opaque = true;
  for (int oy = area.y; oy < area.y + area.h; ++oy) {
    const std::size_t wy = static_cast<std::size_t>(oy) * static_cast<std::size_t>(ty.span);
    const int y0 = ty.start[static_cast<std::size_t>(oy)] - src.part.y;
    int taps = 0, only = -1;
    for (int k = 0; k < ty.span; ++k) {
      if (ty.weight[wy + static_cast<std::size_t>(k)] == 0 || y0 + k < 0 || y0 + k >= bh) continue;
      ++taps;
      only = k;
    }
    if (taps == 1 && ty.weight[wy + static_cast<std::size_t>(only)] == 256) {
      const std::uint32_t* row = rowOf(src.pixels, src.pitch, y0 + only);
      if (src.opaque)
        std::copy(row, row + bw, inner);
      else
        for (int x = 0; x < bw; ++x) inner[x] = premultiply(row[x], as);
    } else {
      std::fill(inner, inner + bw, 0u);
      std::vector<Sum> sums(static_cast<std::size_t>(bw));
      for (int k = 0; k < ty.span; ++k) {
        const std::uint32_t w = ty.weight[wy + static_cast<std::size_t>(k)];
        if (w == 0 || y0 + k < 0 || y0 + k >= bh) continue;
        const std::uint32_t* row = rowOf(src.pixels, src.pitch, y0 + k);
        for (int x = 0; x < bw; ++x)
          sums[static_cast<std::size_t>(x)].add(src.opaque ? row[x] : premultiply(row[x], as), w);
      }
      for (int x = 0; x < bw; ++x) inner[x] = sums[static_cast<std::size_t>(x)].pixel();
    }
    auto* dst = const_cast<std::uint32_t*>(rowOf(out, outPitch, oy - area.y));
    const bool rowOpaque =
        tx.span == 1   ? filterRow<1>(inner, bw, tx, src.part.x, area, src.opaque, tint, plainTint, spec.channels, dst)
        : tx.span == 2 ? filterRow<2>(inner, bw, tx, src.part.x, area, src.opaque, tint, plainTint, spec.channels, dst)
        : tx.span == 3 ? filterRow<3>(inner, bw, tx, src.part.x, area, src.opaque, tint, plainTint, spec.channels, dst)
                       : filterRow<0>(inner, bw, tx, src.part.x, area, src.opaque, tint, plainTint, spec.channels, dst);
    opaque = opaque && rowOpaque;
  }
  return opaque;
}

}  // namespace eng
