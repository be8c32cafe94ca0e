#pragma once
// The window's picture, kept from frame to frame in a texture of our own. A desktop window's buffers are
// swapped when it is presented and what was in them is gone (or was never ours to read back), so a frame
// drawn only where it changed must be drawn over a picture that stays: this one. Frames are drawn into
// it, and it is copied to the window, whole, each time the window is shown.
//
// Owns its texture, made in the renderer given (drop() it before that renderer goes).
#include <SDL2/SDL.h>

#include <cstdint>

namespace eng {

class KeptPicture {
 public:
  explicit KeptPicture(SDL_Renderer* r);
  ~KeptPicture();
  KeptPicture(const KeptPicture&) = delete;
  KeptPicture& operator=(const KeptPicture&) = delete;

  /// Draws into the picture from now on, at the size the window's output has now. A picture made anew
  /// (the first one, after a resize, after drop()) holds nothing yet, and `madeNow` says so. False when
  /// the renderer cannot draw into a texture: drawing stays on the window.
  bool bind(bool* madeNow);
  /// Draws on the window again.
  void unbind();
  [[nodiscard]] bool bound() const { return bound_; }
  /// Whether there is a picture, drawn at least once since it was made.
  [[nodiscard]] bool holdsPicture() const { return texture_ != nullptr && drawn_; }
  /// The picture was drawn into (a frame ended in it).
  void markDrawn() { drawn_ = texture_ != nullptr; }
  /// Copies the picture onto the window, whole (drawing must be on the window). False with no picture.
  bool show();
  /// Forgets the picture: its pixels are lost (the renderer's targets were reset) or no longer wanted.
  void drop();

 private:
  /// The format the window shows: a copy between equal formats is the cheap one.
  [[nodiscard]] std::uint32_t format() const;

  SDL_Renderer* r_;
  SDL_Texture* texture_ = nullptr;
  int w_ = 0, h_ = 0;
  bool bound_ = false;
  bool drawn_ = false;
};

}  // namespace eng
