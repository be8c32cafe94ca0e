#pragma once
// The statistics display (F3, or Director::setDisplayStats): frames per second (run, whether they drew
// anything or not: a still frame draws nothing), the time one frame's
// update and draw took, and the number of nodes in the running scene, in the bottom-left corner of the
// window. Drawn with a tiny built-in pixel font straight through SDL, so it needs no font file and works
// the same on every renderer; the text is re-made into a texture only when its figures change, at most
// twice a second.
//
// Ownership: owns its text texture, made in the renderer it last drew with (call release() before that
// renderer goes away).
#include <SDL2/SDL.h>

#include <cstddef>
#include <string>

namespace eng {

class SdlStats {
 public:
  SdlStats() = default;
  ~SdlStats();
  SdlStats(const SdlStats&) = delete;
  SdlStats& operator=(const SdlStats&) = delete;

  /// Records one frame: `now` in seconds (any steady clock), `workSeconds` spent updating and drawing.
  /// True when the figures shown changed (the window must show them, drawn or not).
  bool frame(double now, double workSeconds, std::size_t nodes);
  /// The figures shown, one line each: fps, ms per frame, nodes (e.g. "60.0 FPS\n1.25 MS\n117 NODES").
  [[nodiscard]] const std::string& text() const { return text_; }
  /// Draws the figures in the bottom-left corner of the render target, `scale` screen pixels per font pixel.
  void draw(SDL_Renderer* r, int scale = 2);
  /// Frees the texture (before its renderer is destroyed).
  void release();

  /// The built-in font draws these characters (others show as blanks).
  static constexpr const char* kGlyphs = "0123456789.FPSMNODE ";

 private:
  std::string text_ = "0.0 FPS\n0.00 MS\n0 NODES";
  std::string drawn_;
  SDL_Texture* tex_ = nullptr;
  SDL_Renderer* owner_ = nullptr;
  int texW_ = 0, texH_ = 0;
  double windowStart_ = -1;
  int framesInWindow_ = 0;
  double workInWindow_ = 0;
};

}  // namespace eng
