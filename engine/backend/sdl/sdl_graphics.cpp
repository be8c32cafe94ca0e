/*
 * Turns image files and text into trimmed textures in one pixel format, caches them, and saves
 * frames as PNG. Loaded images and rendered text are both brought to format_ and pass through
 * makeTexture, which uploads only the inked rectangle while the texture keeps the full size.
 * Textures share life_ with the device, and the destructor marks it dead for those that live
 * longer. The constructor picks the format and drawing mode; createOffscreen sets them again to
 * suit its own surface.
 */
#include "engine/backend/sdl/sdl_graphics.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/view.h"

namespace eng {

namespace {

// Takes the first listed format that has alpha, is not FOURCC and uses four bytes a pixel, because
// inkOf and makeTexture address pixels as 32-bit words. ARGB8888 is the fallback when the query
// fails or no entry qualifies.
std::uint32_t pickFormat(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      const Uint32 f = info.texture_formats[i];
      if (SDL_ISPIXELFORMAT_ALPHA(f) && !SDL_ISPIXELFORMAT_FOURCC(f) && SDL_BYTESPERPIXEL(f) == 4) return f;
    }
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

// The part of a 32-bit surface that is not fully transparent, and whether every pixel is fully opaque.
struct Ink {
  PixelRect rect;
  bool opaque = true;
};
// Scans the alpha of every pixel for the smallest rectangle holding ink. A fully transparent
// surface leaves rect as default-made, which makeTexture tests with empty(). Ink in columns 3 to 7
// of rows 2 to 4 gives {3, 2, 5, 3}.
Ink inkOf(SDL_Surface* s) {
  Ink ink;
  // A format without alpha counts as wholly inked and opaque, so its pixels need no reading.
  if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) {
    ink.rect = {0, 0, s->w, s->h};
    return ink;
  }
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const Uint32 mask = s->format->Amask;
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    // Rows lie pitch bytes apart, which can be more than w * 4, so the row address is worked out
    // in bytes before the cast.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    int first = -1, last = -1;
    for (int x = 0; x < s->w; ++x) {
      const Uint32 a = row[x] & mask;
      // A single pixel below full alpha clears the flag even where trimming removes it: opaque
      // speaks of the whole surface, not of the rectangle.
      if (a != mask) ink.opaque = false;
      if (a == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (x1 >= 0) ink.rect = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return ink;
}

// The function-local static makes this run once per process, however many devices are created.
void initImageOnce() {
  static const bool done = [] {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
  }();
  (void)done;
}

// Counts the inked rectangle at four bytes a pixel, because only that part is uploaded: ink of 40
// x 10 counts 1600 bytes. renderText adds and later subtracts this figure, so it must not change
// during a texture's life.
std::size_t textureBytes(const Texture& t) {
  const auto* st = dynamic_cast<const SdlTexture*>(&t);
  return st ? static_cast<std::size_t>(st->ink().w) * static_cast<std::size_t>(st->ink().h) * 4 : 0;
}

// A bound render target takes precedence over the renderer's output, which lets savePng work
// unchanged inside captureScene.
SDL_Point targetSize(SDL_Renderer* r) {
  int w = 0, h = 0;
  if (SDL_Texture* t = SDL_GetRenderTarget(r))
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  else
    SDL_GetRendererOutputSize(r, &w, &h);
  return {w, h};
}
}  // namespace

SdlGraphics::SdlGraphics(SDL_Renderer* renderer, PathResolver resolve)
    : life_(std::make_shared<sdl_detail::RendererLife>()), renderer_(renderer), resolve_(std::move(resolve)) {
  life_->renderer = renderer;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  format_ = pickFormat(renderer);
  setUpDrawing();
  initImageOnce();
  // SDL_ttf counts its starts, so a device that succeeded here owes one TTF_Quit, which its
  // destructor pays.
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) logErrorf("text: SDL_ttf did not start (%s); labels stay empty", TTF_GetError());
}

// Runs twice for an offscreen device: from the constructor, and again from createOffscreen once
// format_ is final, since the copies are set up with that format.
void SdlGraphics::setUpDrawing() {
  // The software renderer stretches slowly and mirrors through a temporary surface: it draws from copies
  // made at the drawn size. A GPU stretches for free.
  if (software_) {
    renderer_.useSizedCopies(format_, kSizedCopyBudget);
    life_->copies = renderer_.sizedCopies();
  }
}

SdlGraphics::~SdlGraphics() {
  // Order matters from here on. Cached textures, fonts and sized copies go while the renderer and
  // SDL_ttf still run. SDL_DestroyRenderer frees the textures that remain, so alive is cleared
  // before it and a texture still held by a node does not free its own again.
  clearCaches();
  // Cleared first, so that life_ never points at copies already dropped.
  life_->copies = nullptr;
  renderer_.dropSizedCopies();
  renderer_.setKeepPicture(false);  // its texture goes with the renderer
  life_->alive = false;
  SDL_DestroyRenderer(life_->renderer);
  life_->renderer = nullptr;
  // The offscreen renderer draws on this surface, so it is freed only after the renderer is gone.
  if (surface_) SDL_FreeSurface(surface_);
  if (ttfReady_) TTF_Quit();
}

std::unique_ptr<SdlGraphics> SdlGraphics::createOffscreen(int width, int height, PathResolver resolve,
                                                          std::string* error) {
  // A width or height of zero or less never reaches SDL and takes the same failure path as a
  // refused surface.
  SDL_Surface* s = width > 0 && height > 0
                       ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)
                       : nullptr;
  if (!s) {
    if (error) *error = strformat("offscreen surface %d x %d: %s", width, height, SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    if (error) *error = strformat("software renderer: %s", SDL_GetError());
    // The device takes over the surface only when surface_ is set below, so a failed renderer has
    // to give it back here.
    SDL_FreeSurface(s);
    return nullptr;
  }
  auto g = std::make_unique<SdlGraphics>(r, std::move(resolve));
  g->surface_ = s;
  g->software_ = true;
  // Replaces the format the constructor picked, so textures share the surface's own format and
  // blits need no conversion.
  g->format_ = s->format->format;
  g->setUpDrawing();
  // The surface keeps what was drawn on it from frame to frame.
  g->renderer_.setPersistentTarget(true);
  return g;
}

// textBytes_ is reset together with the list it measures. missingFonts_ is left alone: a font
// already reported is not logged again after a clear, though opening it is tried again.
void SdlGraphics::clearCaches() {
  textures_.clear();
  texts_.clear();
  textOrder_.clear();
  textBytes_ = 0;
  for (auto& [name, f] : fonts_) TTF_CloseFont(f.font);
  fonts_.clear();
}

// Gives callers a 0 x 0 texture with no SDL texture behind it, so a failure yields an object
// rather than a null pointer.
RefPtr<Texture> SdlGraphics::emptyTexture(const std::string& source) {
  auto t = make<SdlTexture>(life_, nullptr, 0, 0, false, PixelRect{}, false);
  t->source = source;
  return t;
}

// Expects a surface already in format_, because the offset and the upload assume its four-byte
// pixels. The caller still owns the surface afterwards. One without ink gets no SDL texture but
// keeps its width and height.
RefPtr<Texture> SdlGraphics::makeTexture(SDL_Surface* s, const std::string& source) {
  const Ink ink = inkOf(s);
  SDL_Texture* t = nullptr;
  if (!ink.rect.empty()) {
    // Streaming on the software renderer: its pixels can be read in place for the resampled copies.
    t = SDL_CreateTexture(life_->renderer, format_, software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                          ink.rect.w, ink.rect.h);
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    // Points at the first inked pixel; passing the full pitch then steps over the trimmed columns
    // between rows. With ink at {3, 2} and a pitch of 400 the upload starts at byte 812.
    const auto* first = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(ink.rect.y) * s->pitch +
                        static_cast<std::ptrdiff_t>(ink.rect.x) * 4;
    if (t && SDL_UpdateTexture(t, nullptr, first, s->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (!t) {
      logErrorf("texture '%s' not made: %s", source.c_str(), SDL_GetError());
      return emptyTexture(source);
    }
    // With no see-through pixel, a plain copy gives the same picture as blending at full opacity,
    // for less work.
    SDL_SetTextureBlendMode(t, ink.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Smooth scaling costs the software renderer a lot; it stretches only what is still changing size.
    SDL_SetTextureScaleMode(t, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  auto tex = make<SdlTexture>(life_, t, s->w, s->h, ink.opaque, ink.rect, software_);
  tex->source = source;
  return tex;
}

RefPtr<Texture> SdlGraphics::loadTexture(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  const std::string path = resolve_ ? resolve_(name) : name;
  SDL_Surface* img = path.empty() ? nullptr : IMG_Load(path.c_str());
  RefPtr<Texture> tex;
  if (!img) {
    logErrorf("texture '%s' not loaded: %s", name.c_str(), path.empty() ? "no such asset" : IMG_GetError());
    tex = emptyTexture(name);
  } else {
    // Blits between equal formats are the cheap ones: convert once here rather than on every frame.
    SDL_Surface* native = SDL_ConvertSurfaceFormat(img, format_, 0);
    SDL_FreeSurface(img);
    if (!native) {
      logWarningf("texture '%s' not converted: %s", name.c_str(), SDL_GetError());
      tex = emptyTexture(name);
    } else {
      tex = makeTexture(native, name);
      SDL_FreeSurface(native);
    }
  }
  // Failures are cached as well: the empty texture stays under this name, so the file is not tried
  // again until clearCaches().
  textures_.emplace(name, tex);
  return tex;
}

// The face is shared between sizes, so the returned pointer has the wanted size only until the
// next call for the same name with another size. Use it at once, as renderTextSurface does.
TTF_Font* SdlGraphics::font(const std::string& name, int size) {
  if (auto it = fonts_.find(name); it != fonts_.end()) {
    OpenFont& f = it->second;
    // A face for each size would hold its own copy of the font's tables: one is resized instead.
    if (f.size != size && TTF_SetFontSize(f.font, size) == 0) f.size = size;
    // If resizing failed, f.size still holds the old value, and null is returned rather than a
    // face of the wrong size.
    return f.size == size ? f.font : nullptr;
  }
  if (!ttfReady_) return nullptr;
  const std::string path = resolve_ ? resolve_(name) : name;
  TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
  if (!f) {
    // insert reports true only the first time, which keeps the log to one line per name although
    // opening is attempted on each call.
    if (missingFonts_.insert(name).second)
      logErrorf("font '%s' not loaded: %s", name.c_str(), path.empty() ? "no such asset" : TTF_GetError());
    return nullptr;
  }
  fonts_.emplace(name, OpenFont{f, size});
  return f;
}

// The caller frees the returned surface. Null comes back for a missing font, and also for empty
// text without a box, which renderText turns into an empty texture.
SDL_Surface* SdlGraphics::renderTextSurface(const std::string& text, const TextStyle& style) {
  // Sizes are rounded to whole numbers and kept at 1 or more: 12.5 becomes 13, and 0.2 becomes 1.
  TTF_Font* f = font(style.font, std::max(1, static_cast<int>(std::lround(style.size))));
  if (!f) return nullptr;
  TTF_SetFontStyle(f, style.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  const SDL_Color white{255, 255, 255, 255};
  const int boxW = style.box.width > 0 ? static_cast<int>(std::ceil(style.box.width)) : 0;
  const int boxH = style.box.height > 0 ? static_cast<int>(std::ceil(style.box.height)) : 0;
  const int align = style.hAlign == TextStyle::HAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                    : style.hAlign == TextStyle::HAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT;
  SDL_Surface* ink = nullptr;
  if (!text.empty()) {
    if (boxW > 0 || text.find('\n') != std::string::npos) {
      TTF_SetFontWrappedAlign(f, align);
      // With no box width the wrap width is 0, which makes SDL_ttf break lines at newlines only.
      ink = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(boxW));
    } else {
      ink = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
  }
  if (boxW == 0 && boxH == 0) return ink;
  // Place the text inside the box by the alignment; what does not fit is cut at the box.
  const int w = boxW > 0 ? boxW : (ink ? ink->w : 0);
  // A side the box leaves open takes the text's own size. Empty text in a box with only a width is
  // one line high; with only a height it has no width, so the result is null.
  const int h = boxH > 0 ? boxH : (ink ? ink->h : TTF_FontHeight(f));
  SDL_Surface* box = w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  if (box && ink) {
    SDL_FillRect(box, nullptr, 0);
    // The offset goes negative when the text is wider than the box: 120 pixels centred in 100
    // start at -10, and the blit cuts 10 from each side.
    const int x = style.hAlign == TextStyle::HAlign::Left     ? 0
                  : style.hAlign == TextStyle::HAlign::Center ? (w - ink->w) / 2
                                                              : w - ink->w;
    const int y = style.vAlign == TextStyle::VAlign::Top      ? 0
                  : style.vAlign == TextStyle::VAlign::Center ? (h - ink->h) / 2
                                                              : h - ink->h;
    // Copies the ink's alpha as it is. Blended onto the clear box, the white of half-transparent
    // edge pixels would be darkened.
    SDL_SetSurfaceBlendMode(ink, SDL_BLENDMODE_NONE);
    SDL_Rect dst{x, y, ink->w, ink->h};
    SDL_BlitSurface(ink, nullptr, box, &dst);
  } else if (box) {
    SDL_FillRect(box, nullptr, 0);
  }
  if (ink) SDL_FreeSurface(ink);
  return box;
}

RefPtr<Texture> SdlGraphics::renderText(const std::string& text, const TextStyle& style) {
  // The separators keep neighbouring fields from running together, and the text comes last because
  // it may contain anything.
  const std::string key =
      strformat("%s\x1f%g\x1f%d%d%d\x1f%g\x1f%g\x1f", style.font.c_str(), style.size, style.bold ? 1 : 0,
                static_cast<int>(style.hAlign), static_cast<int>(style.vAlign), style.box.width, style.box.height) +
      text;
  if (auto it = texts_.find(key); it != texts_.end()) {
    // splice moves the node without invalidating the iterator kept in texts_, so the map needs no
    // update.
    textOrder_.splice(textOrder_.begin(), textOrder_, it->second);
    return it->second->second;
  }
  RefPtr<Texture> tex;
  if (SDL_Surface* s = renderTextSurface(text, style)) {
    SDL_Surface* native = s->format->format == format_ ? s : SDL_ConvertSurfaceFormat(s, format_, 0);
    tex = native ? makeTexture(native, text) : emptyTexture(text);
    // native may be s itself; it is freed separately only when a conversion made a second surface.
    if (native != s && native) SDL_FreeSurface(native);
    SDL_FreeSurface(s);
  } else {
    tex = emptyTexture(text);
  }
  textOrder_.emplace_front(key, tex);
  texts_[key] = textOrder_.begin();
  textBytes_ += textureBytes(*tex);
  // The oldest go first; the one just made always stays.
  while (textOrder_.size() > 1 && (textOrder_.size() > kTextCacheSize || textBytes_ > kTextCacheBytes)) {
    // The size and the key are both read from the list node, so it is popped last.
    textBytes_ -= textureBytes(*textOrder_.back().second);
    texts_.erase(textOrder_.back().first);
    textOrder_.pop_back();
  }
  return tex;
}

bool SdlGraphics::savePng(const std::string& path) {
  SDL_Renderer* r = life_->renderer;
  // The picture is of the screen the game is shown on, not of the window around it.
  const SDL_Point size = targetSize(r);
  SDL_Rect area = renderer_.screen();
  // An area that is unset or reaches past the target is replaced by the whole target: 800 wide at
  // x = 100 does not fit a target 850 wide.
  if (area.w <= 0 || area.h <= 0 || area.x + area.w > size.x || area.y + area.h > size.y) area = {0, 0, size.x, size.y};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    logErrorf("screenshot: no surface of %d x %d: %s", area.w, area.h, SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (!ok) logErrorf("screenshot: cannot read pixels: %s", SDL_GetError());
  if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
    logErrorf("screenshot: cannot write '%s': %s", path.c_str(), IMG_GetError());
    ok = false;
  }
  SDL_FreeSurface(s);
  return ok;
}

bool SdlGraphics::captureScene(const std::string& path) {
  SDL_Renderer* r = life_->renderer;
  Director* d = Director::getInstance();
  GraphicsDevice* previous = d->graphics();
  // Drawing goes through the director's current device, so this one is put in place for the
  // capture and the previous one restored at the end, whether or not saving worked.
  d->setGraphics(this);
  bool ok = false;
  SDL_Texture* target = nullptr;
  if (SDL_RenderTargetSupported(r)) {
    const SDL_Point size = targetSize(r);
    target = SDL_CreateTexture(r, format_, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
  }
  if (target) {
    SDL_Texture* before = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, target);
    // Done on entering the new target and again on leaving it, as what was drawn around the
    // picture on one target is not there on the other.
    renderer_.invalidateSurround();
    d->drawScene();
    ok = savePng(path);
    SDL_SetRenderTarget(r, before);
    SDL_DestroyTexture(target);
    renderer_.invalidateSurround();
  } else if (surface_) {
    // Without render targets an offscreen device draws straight onto its own surface, replacing
    // the picture held there.
    d->drawScene();
    ok = savePng(path);
  } else {
    logErrorf("screenshot: this renderer has no render targets: %s", SDL_GetError());
  }
  d->setGraphics(previous);
  return ok;
}

}  // namespace eng
