#include "engine/backend/sdl/sdl_graphics.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/view.h"

namespace eng {

// ---- SdlTexture -------------------------------------------------------------------------------------

SdlTexture::SdlTexture(std::shared_ptr<sdl_detail::RendererLife> life, SDL_Texture* tex, int w, int h, bool opaque)
    : Texture(w, h, opaque), life_(std::move(life)), tex_(tex) {}

SdlTexture::~SdlTexture() {
  // Destroying the renderer already freed every texture it made.
  if (tex_ && life_ && life_->alive) SDL_DestroyTexture(tex_);
}

// ---- SdlRenderer ------------------------------------------------------------------------------------
namespace {

// The software triangle rasteriser of SDL 2.26 overflows on large textured triangles (invalid reads
// somewhere past 700 pixels a side), so skewed quads are cut into tiles well below that.
constexpr float kGeometryTile = 256.f;

SDL_BlendMode sdlBlend(BlendMode b, bool opaqueTexture, std::uint8_t alpha) {
  switch (b) {
    case BlendMode::None: return SDL_BLENDMODE_NONE;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Alpha: break;
  }
  return opaqueTexture && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

int roundi(float v) { return static_cast<int>(std::lround(v)); }

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

float scaleOf(const Affine& m) { return std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d); }

bool axisAligned(const Affine& m) {
  const float eps = 1e-5f * scaleOf(m);
  return std::fabs(m.b) <= eps && std::fabs(m.c) <= eps;
}

bool orthogonal(const Affine& m) {
  const float l1 = std::hypot(m.a, m.b), l2 = std::hypot(m.c, m.d);
  if (l1 == 0.f || l2 == 0.f) return false;
  return std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * l1 * l2;
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r) : r_(r) {}

void SdlRenderer::updateMapping() {
  int w = 0, h = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(r_))
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  else
    SDL_GetRendererOutputSize(r_, &w, &h);
  outW_ = w;
  outH_ = h;
  // Exact fit onto the view's screen within whatever we draw into (the window, or a capture target of its
  // size): the whole target, or the phone-shaped rectangle in its middle.
  const View* v = Director::getInstance()->getOpenGLView();
  const Rect screen = View::screenRectIn({static_cast<float>(w), static_cast<float>(h)}, v ? v->screenAspect() : 0);
  screen_ = {roundi(screen.minX()), roundi(screen.minY()), roundi(screen.size.width), roundi(screen.size.height)};
  // A vibration shown as a shake moves the picture only, for a few frames.
  if (v) {
    const Vec2 shake = v->shakeOffset(Director::getInstance()->time());
    screen_.x += roundi(shake.x);
    screen_.y += roundi(shake.y);
  }
  Size d = v ? v->getDesignResolutionSize() : Size{};
  if (d.width <= 0 || d.height <= 0) d = screen.size;
  sx_ = d.width > 0 ? static_cast<float>(screen_.w) / d.width : 1.f;
  sy_ = d.height > 0 ? static_cast<float>(screen_.h) / d.height : 1.f;
  designH_ = d.height;
}

void SdlRenderer::beginFrame() {
  updateMapping();
  clips_.clear();
  clipEmpty_ = false;
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  if (letterboxed()) {
    // The window around the screen: one quiet colour, the same every frame, and nothing drawn over it.
    SDL_SetRenderDrawColor(r_, surround_.r, surround_.g, surround_.b, 255);
    SDL_RenderClear(r_);
    applyClip();
  }
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderFillRect(r_, &screen_);
}

bool SdlRenderer::letterboxed() const { return screen_.x != 0 || screen_.y != 0 || screen_.w != outW_ || screen_.h != outH_; }

void SdlRenderer::endFrame() {
  if (!clips_.empty()) {
    clips_.clear();
    applyClip();
  }
  SDL_RenderFlush(r_);
}

Affine SdlRenderer::imageToPixels(const Affine& w, float h) const {
  // Design → pixels flips y; the image's rows run top down while node space runs bottom up.
  const Affine t{sx_ * w.a,  -sy_ * w.b, sx_ * w.c, -sy_ * w.d, static_cast<float>(screen_.x) + sx_ * w.tx,
                 static_cast<float>(screen_.y) + sy_ * (designH_ - w.ty)};
  return {t.a, t.b, -t.c, -t.d, t.c * h + t.tx, t.d * h + t.ty};
}

bool SdlRenderer::outsideClip(const Affine& m, Size size) const {
  const Rect b = m.applyRect({0, 0, size.width, size.height});
  const float x0 = b.minX(), x1 = b.maxX(), y0 = b.minY(), y1 = b.maxY();
  const SDL_Rect c = clips_.empty() ? screen_ : clips_.back();
  return x1 <= static_cast<float>(c.x) || x0 >= static_cast<float>(c.x + c.w) || y1 <= static_cast<float>(c.y) ||
         y0 >= static_cast<float>(c.y + c.h);
}

void SdlRenderer::drawTexture(const Texture& tex, const Affine& toWorld, Size size, Color4B color, BlendMode blend) {
  const auto* st = dynamic_cast<const SdlTexture*>(&tex);
  SDL_Texture* t = st ? st->sdlTexture() : nullptr;
  if (!t || color.a == 0 || clipEmpty_ || size.width <= 0 || size.height <= 0) return;
  const Affine m = imageToPixels(toWorld, size.height);
  if (outsideClip(m, size)) {
    ++counters_.culled;
    return;
  }
  SDL_SetTextureBlendMode(t, sdlBlend(blend, tex.opaque(), color.a));
  SDL_SetTextureColorMod(t, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(t, color.a);

  if (axisAligned(m)) {
    // Whole pixels, rounded edge by edge, so neighbouring quads meet without gaps or overlaps.
    float x0 = m.tx, x1 = m.tx + m.a * size.width, y0 = m.ty, y1 = m.ty + m.d * size.height;
    int flip = SDL_FLIP_NONE;
    if (x1 < x0) {
      std::swap(x0, x1);
      flip |= SDL_FLIP_HORIZONTAL;
    }
    if (y1 < y0) {
      std::swap(y0, y1);
      flip |= SDL_FLIP_VERTICAL;
    }
    const SDL_Rect dst{roundi(x0), roundi(y0), roundi(x1) - roundi(x0), roundi(y1) - roundi(y0)};
    if (dst.w <= 0 || dst.h <= 0) return;
    ++counters_.copies;
    if (flip == SDL_FLIP_NONE)
      SDL_RenderCopy(r_, t, nullptr, &dst);
    else
      SDL_RenderCopyEx(r_, t, nullptr, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
    return;
  }
  if (orthogonal(m)) {
    // Rotation (and scale, and a mirror) only: SDL scales, flips, then turns clockwise about the centre.
    const float angle = std::atan2(m.b, m.a);
    const float s1 = std::hypot(m.a, m.b);
    float s2 = -m.c * std::sin(angle) + m.d * std::cos(angle);
    const bool mirrored = s2 < 0;
    s2 = std::fabs(s2);
    const Vec2 c = m.apply({size.width / 2, size.height / 2});
    const float w = s1 * size.width, h = s2 * size.height;
    const SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    ++counters_.rotated;
    SDL_RenderCopyExF(r_, t, nullptr, &dst, angle * 180.0 / kPi, nullptr,
                      mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    return;
  }
  ++counters_.geometry;
  drawQuadGeometry(t, m, size, {color.r, color.g, color.b, color.a});
}

void SdlRenderer::drawQuadGeometry(SDL_Texture* t, const Affine& m, Size size, SDL_Color c) {
  const float lx = std::hypot(m.a, m.b) * size.width, ly = std::hypot(m.c, m.d) * size.height;
  const int nx = std::clamp(static_cast<int>(std::ceil(lx / kGeometryTile)), 1, 64);
  const int ny = std::clamp(static_cast<int>(std::ceil(ly / kGeometryTile)), 1, 64);
  verts_.clear();
  indices_.clear();
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const float u = static_cast<float>(i) / nx, v = static_cast<float>(j) / ny;
      const Vec2 p = m.apply({u * size.width, v * size.height});
      verts_.push_back({{p.x, p.y}, c, {u, v}});
    }
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i, b = a + 1, d = a + nx + 1, e = d + 1;
      indices_.insert(indices_.end(), {a, b, e, a, e, d});
    }
  }
  SDL_RenderGeometry(r_, t, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void SdlRenderer::fillRect(const Affine& toWorld, Size size, Color4B color) {
  if (color.a == 0 || clipEmpty_ || size.width <= 0 || size.height <= 0) return;
  const Affine m = imageToPixels(toWorld, size.height);
  if (outsideClip(m, size)) {
    ++counters_.culled;
    return;
  }
  ++counters_.fills;
  SDL_SetRenderDrawBlendMode(r_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r_, color.r, color.g, color.b, color.a);
  if (axisAligned(m)) {
    float x0 = m.tx, x1 = m.tx + m.a * size.width, y0 = m.ty, y1 = m.ty + m.d * size.height;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const SDL_Rect dst{roundi(x0), roundi(y0), roundi(x1) - roundi(x0), roundi(y1) - roundi(y0)};
    if (dst.w > 0 && dst.h > 0) SDL_RenderFillRect(r_, &dst);
    return;
  }
  drawQuadGeometry(nullptr, m, size, {color.r, color.g, color.b, color.a});
}

void SdlRenderer::pushClip(const Rect& designRect) {
  const Vec2 a = toPixels({designRect.minX(), designRect.maxY()});
  const Vec2 b = toPixels({designRect.maxX(), designRect.minY()});
  const int x0 = roundi(std::min(a.x, b.x)), x1 = roundi(std::max(a.x, b.x));
  const int y0 = roundi(std::min(a.y, b.y)), y1 = roundi(std::max(a.y, b.y));
  const SDL_Rect outer = clips_.empty() ? screen_ : clips_.back();
  clips_.push_back(intersect(outer, {x0, y0, x1 - x0, y1 - y0}));
  applyClip();
}

void SdlRenderer::popClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  applyClip();
}

void SdlRenderer::applyClip() {
  if (clips_.empty()) {
    // Nothing the game draws spills out of its screen (a popup's backdrop is larger than the frame).
    clipEmpty_ = false;
    SDL_RenderSetClipRect(r_, letterboxed() ? &screen_ : nullptr);
    return;
  }
  const SDL_Rect& c = clips_.back();
  // SDL reads an empty clip rectangle as "no clipping"; we draw nothing instead.
  clipEmpty_ = c.w <= 0 || c.h <= 0;
  if (!clipEmpty_) SDL_RenderSetClipRect(r_, &c);
}

// ---- SdlGraphics ------------------------------------------------------------------------------------
namespace {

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

bool noTransparentPixel(SDL_Surface* s) {
  if (!SDL_ISPIXELFORMAT_ALPHA(s->format->format)) return true;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const Uint32 mask = s->format->Amask;
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] & mask) != mask) {
        opaque = false;
        break;
      }
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return opaque;
}

void initImageOnce() {
  static const bool done = [] {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
  }();
  (void)done;
}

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
  initImageOnce();
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) logf("text: SDL_ttf did not start (%s); labels stay empty", TTF_GetError());
}

SdlGraphics::~SdlGraphics() {
  clearCaches();
  life_->alive = false;
  SDL_DestroyRenderer(life_->renderer);
  life_->renderer = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  if (ttfReady_) TTF_Quit();
}

std::unique_ptr<SdlGraphics> SdlGraphics::createOffscreen(int width, int height, PathResolver resolve,
                                                          std::string* error) {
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
    SDL_FreeSurface(s);
    return nullptr;
  }
  auto g = std::make_unique<SdlGraphics>(r, std::move(resolve));
  g->surface_ = s;
  g->software_ = true;
  g->format_ = s->format->format;
  return g;
}

void SdlGraphics::clearCaches() {
  textures_.clear();
  texts_.clear();
  textOrder_.clear();
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
}

RefPtr<Texture> SdlGraphics::emptyTexture(const std::string& source) {
  auto t = make<SdlTexture>(life_, nullptr, 0, 0, false);
  t->source = source;
  return t;
}

RefPtr<Texture> SdlGraphics::makeTexture(SDL_Surface* s, bool opaque, const std::string& source) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(life_->renderer, s);
  if (!t) {
    logf("texture '%s' not made: %s", source.c_str(), SDL_GetError());
    return emptyTexture(source);
  }
  SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // Smooth scaling costs the software renderer a lot and buys little at the sizes it draws.
  SDL_SetTextureScaleMode(t, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  auto tex = make<SdlTexture>(life_, t, s->w, s->h, opaque);
  tex->source = source;
  return tex;
}

RefPtr<Texture> SdlGraphics::loadTexture(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  const std::string path = resolve_ ? resolve_(name) : name;
  SDL_Surface* img = path.empty() ? nullptr : IMG_Load(path.c_str());
  RefPtr<Texture> tex;
  if (!img) {
    logf("texture '%s' not loaded: %s", name.c_str(), path.empty() ? "no such asset" : IMG_GetError());
    tex = emptyTexture(name);
  } else {
    // Blits between equal formats are the cheap ones: convert once here rather than on every frame.
    SDL_Surface* native = SDL_ConvertSurfaceFormat(img, format_, 0);
    SDL_FreeSurface(img);
    if (!native) {
      logf("texture '%s' not converted: %s", name.c_str(), SDL_GetError());
      tex = emptyTexture(name);
    } else {
      tex = makeTexture(native, noTransparentPixel(native), name);
      SDL_FreeSurface(native);
    }
  }
  textures_.emplace(name, tex);
  return tex;
}

TTF_Font* SdlGraphics::font(const std::string& name, int size) {
  const auto key = std::make_pair(name, size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (!ttfReady_) return nullptr;
  const std::string path = resolve_ ? resolve_(name) : name;
  TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
  if (!f) {
    if (missingFonts_.insert(name).second)
      logf("font '%s' not loaded: %s", name.c_str(), path.empty() ? "no such asset" : TTF_GetError());
    return nullptr;
  }
  fonts_.emplace(key, f);
  return f;
}

SDL_Surface* SdlGraphics::renderTextSurface(const std::string& text, const TextStyle& style) {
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
      ink = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(boxW));
    } else {
      ink = TTF_RenderUTF8_Blended(f, text.c_str(), white);
    }
  }
  if (boxW == 0 && boxH == 0) return ink;
  // Place the text inside the box by the alignment; what does not fit is cut at the box.
  const int w = boxW > 0 ? boxW : (ink ? ink->w : 0);
  const int h = boxH > 0 ? boxH : (ink ? ink->h : TTF_FontHeight(f));
  SDL_Surface* box = w > 0 && h > 0 ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  if (box && ink) {
    SDL_FillRect(box, nullptr, 0);
    const int x = style.hAlign == TextStyle::HAlign::Left     ? 0
                  : style.hAlign == TextStyle::HAlign::Center ? (w - ink->w) / 2
                                                              : w - ink->w;
    const int y = style.vAlign == TextStyle::VAlign::Top      ? 0
                  : style.vAlign == TextStyle::VAlign::Center ? (h - ink->h) / 2
                                                              : h - ink->h;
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
  const std::string key = strformat("%s\x1f%g\x1f%d%d%d\x1f%g\x1f%g\x1f", style.font.c_str(), style.size,
                                    style.bold ? 1 : 0, static_cast<int>(style.hAlign),
                                    static_cast<int>(style.vAlign), style.box.width, style.box.height) +
                          text;
  if (auto it = texts_.find(key); it != texts_.end()) {
    textOrder_.splice(textOrder_.begin(), textOrder_, it->second);
    return it->second->second;
  }
  RefPtr<Texture> tex;
  if (SDL_Surface* s = renderTextSurface(text, style)) {
    SDL_Surface* native = s->format->format == format_ ? s : SDL_ConvertSurfaceFormat(s, format_, 0);
    tex = native ? makeTexture(native, false, text) : emptyTexture(text);
    if (native != s && native) SDL_FreeSurface(native);
    SDL_FreeSurface(s);
  } else {
    tex = emptyTexture(text);
  }
  textOrder_.emplace_front(key, tex);
  texts_[key] = textOrder_.begin();
  if (textOrder_.size() > kTextCacheSize) {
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
  if (area.w <= 0 || area.h <= 0 || area.x + area.w > size.x || area.y + area.h > size.y) area = {0, 0, size.x, size.y};
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    logf("screenshot: no surface of %d x %d: %s", area.w, area.h, SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (!ok) logf("screenshot: cannot read pixels: %s", SDL_GetError());
  if (ok && IMG_SavePNG(s, path.c_str()) != 0) {
    logf("screenshot: cannot write '%s': %s", path.c_str(), IMG_GetError());
    ok = false;
  }
  SDL_FreeSurface(s);
  return ok;
}

bool SdlGraphics::captureScene(const std::string& path) {
  SDL_Renderer* r = life_->renderer;
  Director* d = Director::getInstance();
  GraphicsDevice* previous = d->graphics();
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
    d->drawScene();
    ok = savePng(path);
    SDL_SetRenderTarget(r, before);
    SDL_DestroyTexture(target);
  } else if (surface_) {
    d->drawScene();
    ok = savePng(path);
  } else {
    logf("screenshot: this renderer has no render targets: %s", SDL_GetError());
  }
  d->setGraphics(previous);
  return ok;
}

}  // namespace eng
