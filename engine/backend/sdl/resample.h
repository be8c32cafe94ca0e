#pragma once
// Resamples an image once to the size it is drawn at, so drawing it is a plain copy. Where the image
// shrinks, each target pixel is the average of the source pixels it covers, each by how much of it is
// covered; where it grows, the source is interpolated linearly. Both in premultiplied alpha, so the
// transparent pixels round a shape add no dark fringe. On the way the picture may be mirrored and tinted,
// the tint as SDL applies it when it draws (each channel times tint / 255, rounded down), so a tinted
// copy drawn plainly looks as the original drawn tinted.
//
// Pixels are 32 bits, one byte a channel at the shifts the pixel format gives. Owns nothing; the caller
// gives the source and the target memory.
#include <cstdint>

#include "engine/core/math.h"

namespace eng {

/// Whole pixels, origin top left.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  [[nodiscard]] bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};

/// A block of a picture: `part` of a width × height image, whose pixels outside `part` are transparent.
struct PixelBlock {
  const std::uint32_t* pixels = nullptr;  // part.w × part.h
  int pitch = 0;                          // bytes from row to row
  PixelRect part;
  int width = 0, height = 0;
  bool opaque = false;  // every pixel fully opaque (then the part is the whole picture)
};

/// Where red, green, blue and alpha sit in a 32-bit pixel (bit shifts).
struct ChannelShifts {
  int r = 16, g = 8, b = 0, a = 24;
};

struct ResampleSpec {
  int width = 0, height = 0;  // of the resampled picture
  bool flipX = false, flipY = false;
  Color4B tint;
  ChannelShifts channels;
};

/// The pixels of the resampled picture that the block's pixels reach (all others stay transparent).
[[nodiscard]] PixelRect resampledReach(const PixelBlock& src, const ResampleSpec& spec);

/// Copies w × h pixels tinted as resample() tints; true when every pixel written is fully opaque.
bool tintPixels(const std::uint32_t* src, int srcPitch, int w, int h, Color4B tint, ChannelShifts channels,
                std::uint32_t* out, int outPitch);

/// Writes `area` of the resampled picture to `out` (area.w × area.h, `outPitch` bytes a row). Returns
/// true when every pixel written is fully opaque.
bool resample(const PixelBlock& src, const ResampleSpec& spec, PixelRect area, std::uint32_t* out, int outPitch);

}  // namespace eng
