#include "engine/backend/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

#include "engine/backend/sdl/sdl_rects.h"
#include "engine/core/view.h"

namespace eng {
namespace {

// The software triangle rasteriser of SDL 2.26 overflows on large textured triangles (invalid reads
// somewhere past 700 pixels a side), so skewed quads are cut into tiles well below that.
constexpr float kGeometryTile = 256.f;

constexpr Color4B kPlain{255, 255, 255, 255};

SDL_BlendMode sdlBlend(BlendMode b, bool opaqueTexture, std::uint8_t alpha) {
  switch (b) {
    case BlendMode::None: return SDL_BLENDMODE_NONE;
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Alpha: break;
  }
  return opaqueTexture && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

using sdl_rects::roundi;

// A solid rectangle `r` (already inside clip `clip`), covering what lies under it when it is opaque.
DrawOp fillOp(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend, int clip) {
  DrawOp op{};
  op.kind = DrawOp::Kind::Fill;
  op.dst = r;
  op.touches = r;
  op.color = c;
  op.blend = blend;
  op.opaque = c.a == 255;
  op.clip = clip;
  return op;
}

using sdl_rects::empty;
using sdl_rects::intersect;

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

// Whole pixels around a quad's bounds.
SDL_Rect pixelBounds(const Affine& m, Size size) {
  const Rect b = m.applyRect({0, 0, size.width, size.height});
  const int x0 = static_cast<int>(std::floor(b.minX())), y0 = static_cast<int>(std::floor(b.minY()));
  return {x0, y0, static_cast<int>(std::ceil(b.maxX())) - x0, static_cast<int>(std::ceil(b.maxY())) - y0};
}

// Only the non-transparent part of an image is kept (sdl_texture.h) and drawn, so no pixel is blended for
// nothing: the quad of a texture's ink inside the image's quad, the transform moved onto it, and its size.
struct InkQuad {
  Affine m;
  Size size;
};
InkQuad inkQuad(const SdlTexture& tex, const Affine& m, Size size) {
  const PixelRect& ink = tex.ink();
  if (ink.x == 0 && ink.y == 0 && ink.w == tex.width() && ink.h == tex.height()) return {m, size};
  const float kx = size.width / static_cast<float>(tex.width()), ky = size.height / static_cast<float>(tex.height());
  const float u = static_cast<float>(ink.x) * kx, v = static_cast<float>(ink.y) * ky;
  Affine at = m;
  at.tx = m.a * u + m.c * v + m.tx;
  at.ty = m.b * u + m.d * v + m.ty;
  return {at, {static_cast<float>(ink.w) * kx, static_cast<float>(ink.h) * ky}};
}

// Every texture a list's draws name, once each.
std::vector<SDL_Texture*> texturesOf(const DrawList& list) {
  std::vector<SDL_Texture*> t;
  t.reserve(list.ops().size());
  for (const DrawOp& op : list.ops())
    if (op.texture) t.push_back(op.texture);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  return t;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* r) : r_(r) {}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::useSizedCopies(std::uint32_t format, std::size_t budgetBytes) {
  copies_ = std::make_unique<SizedCopies>(r_, format, budgetBytes);
}

void SdlRenderer::updateMapping(const View* v, double time) {
  int w = 0, h = 0;
  if (SDL_Texture* target = SDL_GetRenderTarget(r_))
    SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  else
    SDL_GetRendererOutputSize(r_, &w, &h);
  outW_ = w;
  outH_ = h;
  // Exact fit onto the view's screen within whatever we draw into (the window, or a capture target of its
  // size): the whole target, or the phone-shaped rectangle in its middle.
  const Rect screen = View::screenRectIn({static_cast<float>(w), static_cast<float>(h)}, v ? v->screenAspect() : 0);
  screen_ = {roundi(screen.minX()), roundi(screen.minY()), roundi(screen.size.width), roundi(screen.size.height)};
  // A vibration shown as a shake moves the picture only, for a few frames.
  if (v) {
    const Vec2 shake = v->shakeOffset(time);
    screen_.x += roundi(shake.x);
    screen_.y += roundi(shake.y);
  }
  Size d = v ? v->designSize() : Size{};
  if (d.width <= 0 || d.height <= 0) d = screen.size;
  sx_ = d.width > 0 ? static_cast<float>(screen_.w) / d.width : 1.f;
  sy_ = d.height > 0 ? static_cast<float>(screen_.h) / d.height : 1.f;
  designH_ = d.height;
}

bool SdlRenderer::letterboxed() const {
  return screen_.x != 0 || screen_.y != 0 || screen_.w != outW_ || screen_.h != outH_;
}

void SdlRenderer::setRedrawOnlyChanges(bool on) {
  if (on == redrawOnlyChanges_) return;
  redrawOnlyChanges_ = on;
  // Frames drawn meanwhile were not remembered (and the window may show more than them: statistics).
  forgetShown();
}

void SdlRenderer::setKeepPicture(bool on) {
  if (on == keepPicture_) return;
  keepPicture_ = on;
  if (on && !kept_) kept_ = std::make_unique<KeptPicture>(r_);
  if (!on) kept_.reset();
  forgetShown();
}

bool SdlRenderer::showKeptPicture() { return kept_ && kept_->show(); }

void SdlRenderer::forgetKeptPicture() {
  if (kept_) kept_->drop();
  forgetShown();
}

void SdlRenderer::forgetShown() {
  shownSize_ = {-1, -1};
  shownCount_.reset();
  shownSerial_ = 0;
  shown_.clear();
}

bool SdlRenderer::mappedAsShown() const {
  return shownSize_.x == outW_ && shownSize_.y == outH_ && std::memcmp(&shownScreen_, &screen_, sizeof screen_) == 0 &&
         shownSx_ == sx_ && shownSy_ == sy_ && shownDesignH_ == designH_ && shownSurround_ == surround_ &&
         shownClear_ == clear_;
}

bool SdlRenderer::showsAlready(const View* view, double time, std::uint64_t pictureCount) {
  frameCount_ = pictureCount;
  // A sized copy made now would put different pixels where its image was drawn directly: look again.
  if (!redrawOnlyChanges_ || SDL_GetRenderTarget(r_) != nullptr || shownCount_ != pictureCount || unsettledLooks_)
    return false;
  if (keepPicture_ && !(kept_ && kept_->holdsPicture())) return false;
  if (shownTexturesGone_ != texturesGone()) return false;
  updateMapping(view, time);
  if (!mappedAsShown()) return false;
  frameCount_.reset();
  lastFrameDrawn_ = false;
  ++counters_.unchangedFrames;
  return true;
}

void SdlRenderer::beginFrame(const View* view, double time) {
  forWindow_ = SDL_GetRenderTarget(r_) == nullptr;
  if (keepPicture_ && forWindow_) {
    bool madeNow = false;
    if (!kept_->bind(&madeNow) || madeNow) forgetShown();
  }
  updateMapping(view, time);
  clips_.clear();
  clipIndices_.clear();
  clipEmpty_ = false;
  pendingRun_.clear();
  listSerial_ = forWindow_ && redrawOnlyChanges_ ? ++lists_ : 0;
  list_.clear(listSerial_);
  // What the shown frame drew can be put down again only where it is drawn the same way and every
  // texture it names is still there; a look that was still settling is asked for again.
  repeatable_ = listSerial_ != 0 && shownSerial_ != 0 && (!keepPicture_ || kept_->bound()) && mappedAsShown() &&
                shownTexturesGone_ == texturesGone();
  // Without a surround nothing is drawn outside the screen anyway: SDL needs no clip then.
  screenClip_ = list_.addClip(screen_, !letterboxed());
  targetClip_ = list_.addClip({0, 0, outW_, outH_}, true);
  clipIndex_ = screenClip_;
  paintSurround();
  // The screen starts black; a background that covers it takes this away at the end of the frame.
  list_.add(fillOp(screen_, {clear_.r, clear_.g, clear_.b, clear_.a}, SDL_BLENDMODE_NONE, screenClip_));
}

void SdlRenderer::paintSurround() {
  if (!letterboxed()) return;
  SDL_Texture* target = SDL_GetRenderTarget(r_);
  const bool unchanged = persistent_ && surroundPainted_ && target == surroundTarget_ && surroundSize_.x == outW_ &&
                         surroundSize_.y == outH_ && surroundColour_ == surround_ &&
                         std::memcmp(&surroundScreen_, &screen_, sizeof screen_) == 0;
  if (unchanged) return;
  // The window around the screen, one quiet colour, where it shows.
  const int right = screen_.x + screen_.w, bottom = screen_.y + screen_.h;
  const SDL_Rect strips[] = {{0, 0, outW_, screen_.y},
                             {0, bottom, outW_, outH_ - bottom},
                             {0, screen_.y, screen_.x, screen_.h},
                             {right, screen_.y, outW_ - right, screen_.h}};
  for (const SDL_Rect& s : strips) {
    if (empty(s)) continue;
    list_.add(fillOp(s, {surround_.r, surround_.g, surround_.b, 255}, SDL_BLENDMODE_NONE, targetClip_));
  }
  surroundPainted_ = true;
  surroundTarget_ = target;
  surroundSize_ = {outW_, outH_};
  surroundColour_ = surround_;
  surroundScreen_ = screen_;
}

std::uint64_t SdlRenderer::texturesGone() const { return SdlTexture::goneSoFar() + (copies_ ? copies_->gone() : 0); }

bool SdlRenderer::keepsSpans() const { return listSerial_ != 0; }

Renderer::Span SdlRenderer::beginSpan() {
  if (!keepsSpans()) return {};
  flushRepeats();
  const int i = list_.openSpan(clipIndex_, clipEmpty_);
  spanDirectDraws_.push_back(copies_ ? copies_->directDrawsThisFrame() : 0);
  return {listSerial_, static_cast<std::uint32_t>(i)};
}

bool SdlRenderer::endSpan(Span s) {
  if (!s || s.frame != listSerial_ || spanDirectDraws_.empty()) return false;
  flushRepeats();
  const std::size_t direct = spanDirectDraws_.back();
  spanDirectDraws_.pop_back();
  // A look drawn directly in it would come from a sized copy next time: it is not to be repeated.
  list_.closeSpan(static_cast<int>(s.index), !copies_ || copies_->directDrawsThisFrame() == direct);
  const DrawList::Span& made = list_.spans()[s.index];
  return made.settled && made.endOp > made.firstOp;
}

Renderer::Span SdlRenderer::repeatSpan(Span s) {
  if (!repeatable_ || s.frame != shownSerial_ || s.index >= shown_.spans().size()) return {};
  const DrawList::Span& kept = shown_.spans()[s.index];
  if (!kept.settled) return {};
  // Siblings that did not change follow each other in the shown list too: one copy for all of them (and
  // the clip was checked for the first).
  const bool follows = !pendingRun_.empty() && pendingClip_ == clipIndex_ &&
                       DrawList::follows(shown_.spans()[static_cast<std::size_t>(pendingRun_.back())], kept);
  // Drawn through the same clip, or its draws would be cut differently.
  const int was = kept.clipAtStart;
  if (!follows && (kept.clipEmpty != clipEmpty_ || shown_.unclipped(was) != list_.unclipped(clipIndex_) ||
                   std::memcmp(&shown_.clip(was), &list_.clip(clipIndex_), sizeof(SDL_Rect)) != 0))
    return {};
  if (!follows) flushRepeats();
  pendingClip_ = clipIndex_;
  const std::size_t i = list_.spans().size() + pendingRun_.size();
  pendingRun_.push_back(static_cast<int>(s.index));
  counters_.repeated += static_cast<std::uint64_t>(kept.endOp - kept.firstOp);
  return {listSerial_, static_cast<std::uint32_t>(i)};
}

void SdlRenderer::flushRepeats() {
  if (pendingRun_.empty()) return;
  list_.repeat(shown_, pendingRun_, pendingClip_);
  pendingRun_.clear();
}

bool SdlRenderer::windowHoldsLastFrame() const {
  return redrawOnlyChanges_ && forWindow_ && (!keepPicture_ || kept_->bound()) && shownSize_.x == outW_ &&
         shownSize_.y == outH_ && shownTexturesGone_ == texturesGone();
}

void SdlRenderer::leaveOutHidden() { counters_.hidden += list_.hideCovered(); }

std::optional<std::vector<SDL_Rect>> SdlRenderer::areasToDraw(std::size_t* drawnOver) {
  *drawnOver = list_.ops().size();
  if (!windowHoldsLastFrame()) return std::nullopt;
  // The areas reach a pixel past a stretched, turned or skewed draw (DrawList::changedAreas), on the target.
  // Draws added over all of the last frame's (a popup coming up) are drawn over the picture as it is, from
  // drawnOver on.
  std::vector<SDL_Rect> changed = list_.changedAreas(shown_, drawnOver);
  for (SDL_Rect& a : changed) a = intersect(a, {0, 0, outW_, outH_});
  std::erase_if(changed, [](const SDL_Rect& a) { return empty(a); });
  return changed;
}

void SdlRenderer::execute(const std::optional<std::vector<SDL_Rect>>& areas, std::size_t drawnOver) {
  // Afterwards SDL's clip is what it was: the screen, where there is a surround to keep clear.
  const SDL_Rect* restore = letterboxed() ? &screen_ : nullptr;
  DrawList::Issued n;
  if (!areas) {
    n = list_.execute(r_, restore);
  } else {
    // Each area from the bottom up, so a pixel two areas share comes out the same; then what is drawn over.
    for (const SDL_Rect& a : *areas) n += list_.execute(r_, restore, &a, 0, drawnOver);
    n += list_.execute(r_, restore, nullptr, drawnOver);
  }
  counters_.copies += n.copies;
  counters_.scaled += n.scaled;
  counters_.rotated += n.turned;
  counters_.geometry += n.skewed;
  counters_.fills += n.fills;
  counters_.pixels += n.pixels;
  counters_.hidden += n.hidden;
}

void SdlRenderer::rememberShown() {
  std::swap(list_, shown_);
  shownSerial_ = listSerial_;
  shownSize_ = {outW_, outH_};
  shownTexturesGone_ = texturesGone();
  shownScreen_ = screen_;
  shownSx_ = sx_;
  shownSy_ = sy_;
  shownDesignH_ = designH_;
  shownSurround_ = surround_;
  shownClear_ = clear_;
}

void SdlRenderer::endFrame() {
  flushRepeats();
  std::size_t drawnOver = 0;
  const std::optional<std::vector<SDL_Rect>> areas = areasToDraw(&drawnOver);
  // A frame drawn whole leaves out what is hidden first; one drawn in part does so inside each area.
  if (!areas) leaveOutHidden();
  lastFrameDrawn_ = !areas || !areas->empty() || drawnOver < list_.ops().size();
  if (!areas)
    ++counters_.wholeFrames;
  else if (lastFrameDrawn_)
    ++counters_.partFrames;
  else
    ++counters_.unchangedFrames;
  if (lastFrameDrawn_) execute(areas, drawnOver);
  if (redrawOnlyChanges_ && forWindow_) {
    // An unchanged frame is the picture shown already, now also known at this frame's picture count
    // (and its spans are the ones the next frame can repeat).
    rememberShown();
    shownCount_ = frameCount_;
  }
  frameCount_.reset();
  unsettledLooks_ = copies_ && copies_->directDrawsThisFrame() > 0;
  if (kept_ && kept_->bound()) {
    kept_->markDrawn();
    kept_->unbind();
  }
  clips_.clear();
  clipIndices_.clear();
  clipEmpty_ = false;
  clipIndex_ = screenClip_;
  spanDirectDraws_.clear();
  pendingRun_.clear();
  SDL_RenderFlush(r_);
  list_.clear();
  listSerial_ = 0;
  repeatable_ = false;
  // Copies that only draws put down again use are still on the window: they stay.
  if (copies_ && copies_->dropsNow() && redrawOnlyChanges_) copies_->keepUsed(texturesOf(shown_));
  if (copies_) copies_->endFrame();
}

Affine SdlRenderer::imageToPixels(const Affine& w, float h) const {
  // Design → pixels flips y; the image's rows run top down while node space runs bottom up.
  const Affine t{sx_ * w.a,
                 -sy_ * w.b,
                 sx_ * w.c,
                 -sy_ * w.d,
                 static_cast<float>(screen_.x) + sx_ * w.tx,
                 static_cast<float>(screen_.y) + sy_ * (designH_ - w.ty)};
  return {t.a, t.b, -t.c, -t.d, t.c * h + t.tx, t.d * h + t.ty};
}

bool SdlRenderer::outsideClip(const Affine& m, Size size) const {
  const Rect b = m.applyRect({0, 0, size.width, size.height});
  const SDL_Rect& c = clipRect();
  return b.maxX() <= static_cast<float>(c.x) || b.minX() >= static_cast<float>(c.x + c.w) ||
         b.maxY() <= static_cast<float>(c.y) || b.minY() >= static_cast<float>(c.y + c.h);
}

void SdlRenderer::drawTexture(const Texture& tex, const Affine& toWorld, Size size, Color4B color, BlendMode blend) {
  flushRepeats();
  const auto* st = dynamic_cast<const SdlTexture*>(&tex);
  SDL_Texture* t = st ? st->sdlTexture() : nullptr;
  if (!t || color.a == 0 || clipEmpty_ || size.width <= 0 || size.height <= 0) return;
  const Affine m = imageToPixels(toWorld, size.height);
  if (outsideClip(m, size)) {
    ++counters_.culled;
    return;
  }
  if (axisAligned(m)) {
    drawAligned(*st, m, size, color, blend);
    return;
  }
  const SDL_BlendMode b = sdlBlend(blend, tex.opaque(), color.a);
  const InkQuad q = inkQuad(*st, m, size);
  if (!copies_ && orthogonal(q.m)) {
    drawTurned(t, q.m, q.size, color, b);
    return;
  }
  drawAsTriangles(t, q.m, q.size, {color.r, color.g, color.b, color.a}, b);
}

void SdlRenderer::drawTurned(SDL_Texture* t, const Affine& m, Size size, Color4B color, SDL_BlendMode blend) {
  // Rotation (and scale, and a mirror) only: SDL scales, flips, then turns clockwise about the centre.
  const float angle = std::atan2(m.b, m.a);
  const float s1 = std::hypot(m.a, m.b);
  float s2 = -m.c * std::sin(angle) + m.d * std::cos(angle);
  const bool mirrored = s2 < 0;
  s2 = std::fabs(s2);
  const Vec2 c = m.apply({size.width / 2, size.height / 2});
  const float w = s1 * size.width, h = s2 * size.height;
  DrawOp op{};
  op.kind = DrawOp::Kind::Turned;
  op.texture = t;
  op.turned = {c.x - w / 2, c.y - h / 2, w, h};
  op.angle = angle * 180.0 / kPi;
  op.flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  op.color = {color.r, color.g, color.b, color.a};
  op.blend = blend;
  op.touches = cutToClip(pixelBounds(m, size));
  op.clip = clipIndex_;
  list_.add(op);
}

void SdlRenderer::drawAligned(const SdlTexture& tex, const Affine& m, Size size, Color4B color, BlendMode blend) {
  const auto [placed, flip] = sdl_rects::placeAligned(m, size);
  if (empty(placed)) return;
  const SDL_BlendMode b = sdlBlend(blend, tex.opaque(), color.a);
  if (copies_) {
    const bool natural = placed.w == tex.width() && placed.h == tex.height();
    if ((!natural || flip != SDL_FLIP_NONE || !(color == kPlain)) && drawFromSizedCopy(tex, placed, flip, color, blend))
      return;
    if (natural && flip == SDL_FLIP_NONE) {
      const PixelRect& ink = tex.ink();
      addCopy(tex.sdlTexture(), {placed.x + ink.x, placed.y + ink.y, ink.w, ink.h}, {0, 0, ink.w, ink.h}, color, b,
              blend != BlendMode::Additive && tex.opaque() && color.a == 255);
      return;
    }
  }
  drawStretched(tex, m, size, placed, flip, color, b);
}

bool SdlRenderer::drawFromSizedCopy(const SdlTexture& tex, SDL_Rect placed, int flip, Color4B color, BlendMode blend) {
  const SDL_Rect onScreen = intersect(placed, screen_);
  SizedCopies::Look look;
  look.w = placed.w;
  look.h = placed.h;
  look.flipX = (flip & SDL_FLIP_HORIZONTAL) != 0;
  look.flipY = (flip & SDL_FLIP_VERTICAL) != 0;
  look.tint = color;
  look.part = {onScreen.x - placed.x, onScreen.y - placed.y, onScreen.w, onScreen.h};
  const SizedCopies::Copy* c = copies_->find(tex, look);
  if (!c) return false;
  if (!c->texture) {
    ++counters_.culled;  // nothing of it shows
    return true;
  }
  const bool additive = blend == BlendMode::Additive;
  const SDL_Rect area{placed.x + c->area.x, placed.y + c->area.y, c->area.w, c->area.h};
  const Color4B mod = c->tinted ? kPlain : color;
  const bool opaque = blend == BlendMode::None || (c->opaque && mod.a == 255);
  SDL_BlendMode cb = SDL_BLENDMODE_BLEND;
  if (additive)
    cb = SDL_BLENDMODE_ADD;
  else if (opaque)
    cb = SDL_BLENDMODE_NONE;
  addCopy(c->texture, area, {0, 0, area.w, area.h}, mod, cb, !additive && opaque);
  return true;
}

void SdlRenderer::addCopy(SDL_Texture* t, SDL_Rect area, SDL_Rect areaSrc, Color4B color, SDL_BlendMode blend,
                          bool opaque) {
  const SDL_Rect vis = cutToClip(area);
  if (empty(vis)) {
    ++counters_.culled;
    return;
  }
  DrawOp op{};
  op.kind = DrawOp::Kind::Copy;
  op.texture = t;
  op.src = {areaSrc.x + vis.x - area.x, areaSrc.y + vis.y - area.y, vis.w, vis.h};
  op.dst = vis;
  op.touches = vis;
  op.color = {color.r, color.g, color.b, color.a};
  op.blend = blend;
  op.opaque = opaque;
  op.clip = clipIndex_;
  list_.add(op);
}

void SdlRenderer::drawStretched(const SdlTexture& tex, const Affine& m, Size size, SDL_Rect placed, int flip,
                                Color4B color, SDL_BlendMode blend) {
  // The ink's part of the drawn rectangle, its edges rounded as the whole image's are.
  const PixelRect& ink = tex.ink();
  SDL_Rect dst = placed;
  const bool whole = ink.x == 0 && ink.y == 0 && ink.w == tex.width() && ink.h == tex.height();
  if (!whole) {
    const InkQuad q = inkQuad(tex, m, size);
    const Vec2 a = q.m.apply({0, 0}), c = q.m.apply({q.size.width, q.size.height});
    const int l = roundi(std::min(a.x, c.x)), r = roundi(std::max(a.x, c.x));
    const int t = roundi(std::min(a.y, c.y)), b = roundi(std::max(a.y, c.y));
    dst = {l, t, r - l, b - t};
    if (empty(dst)) return;
  }
  SDL_Rect src{0, 0, ink.w, ink.h};
  if (copies_ && !sdl_rects::contains({0, 0, outW_, outH_}, dst)) {
    // SDL's software stretcher goes through a temporary surface for a rectangle that leaves the target:
    // it gets only the part on the target, and the matching part of the image.
    const SDL_Rect vis = intersect(dst, {0, 0, outW_, outH_});
    if (empty(vis)) return;
    double f0 = static_cast<double>(vis.x - dst.x) / dst.w, f1 = static_cast<double>(vis.x + vis.w - dst.x) / dst.w;
    double g0 = static_cast<double>(vis.y - dst.y) / dst.h, g1 = static_cast<double>(vis.y + vis.h - dst.y) / dst.h;
    if (flip & SDL_FLIP_HORIZONTAL) std::tie(f0, f1) = std::pair{1 - f1, 1 - f0};
    if (flip & SDL_FLIP_VERTICAL) std::tie(g0, g1) = std::pair{1 - g1, 1 - g0};
    const int sx0 = static_cast<int>(std::lround(f0 * ink.w)), sx1 = static_cast<int>(std::lround(f1 * ink.w));
    const int sy0 = static_cast<int>(std::lround(g0 * ink.h)), sy1 = static_cast<int>(std::lround(g1 * ink.h));
    src = {sx0, sy0, std::max(1, sx1 - sx0), std::max(1, sy1 - sy0)};
    dst = vis;
  }
  DrawOp op{};
  op.kind = DrawOp::Kind::Scaled;
  op.texture = tex.sdlTexture();
  op.src = src;
  op.dst = dst;
  op.flip = static_cast<SDL_RendererFlip>(flip);
  op.color = {color.r, color.g, color.b, color.a};
  op.blend = blend;
  // An opaque image stretched fills its whole rectangle; the clip cuts that to what it touches.
  op.opaque = blend == SDL_BLENDMODE_NONE && whole;
  op.touches = cutToClip(dst);
  op.clip = clipIndex_;
  if (empty(op.touches)) {
    ++counters_.culled;
    return;
  }
  list_.add(op);
}

void SdlRenderer::drawAsTriangles(SDL_Texture* t, const Affine& m, Size size, SDL_Color c, SDL_BlendMode blend) {
  const float lx = std::hypot(m.a, m.b) * size.width, ly = std::hypot(m.c, m.d) * size.height;
  const int nx = std::clamp(static_cast<int>(std::ceil(lx / kGeometryTile)), 1, 64);
  const int ny = std::clamp(static_cast<int>(std::ceil(ly / kGeometryTile)), 1, 64);
  std::vector<SDL_Vertex>& verts = list_.vertices();
  std::vector<int>& indices = list_.indices();
  DrawOp op{};
  op.kind = DrawOp::Kind::Skewed;
  op.texture = t;
  op.blend = blend;
  op.color = c;
  op.firstVertex = static_cast<int>(verts.size());
  op.firstIndex = static_cast<int>(indices.size());
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const float u = static_cast<float>(i) / nx, v = static_cast<float>(j) / ny;
      const Vec2 p = m.apply({u * size.width, v * size.height});
      verts.push_back({{p.x, p.y}, c, {u, v}});
    }
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const int a = j * (nx + 1) + i, b = a + 1, d = a + nx + 1, e = d + 1;
      indices.insert(indices.end(), {a, b, e, a, e, d});
    }
  }
  op.vertexCount = static_cast<int>(verts.size()) - op.firstVertex;
  op.indices = static_cast<int>(indices.size()) - op.firstIndex;
  op.touches = cutToClip(pixelBounds(m, size));
  op.clip = clipIndex_;
  list_.add(op);
}

void SdlRenderer::fillRect(const Affine& toWorld, Size size, Color4B color) {
  flushRepeats();
  if (color.a == 0 || clipEmpty_ || size.width <= 0 || size.height <= 0) return;
  const Affine m = imageToPixels(toWorld, size.height);
  if (outsideClip(m, size)) {
    ++counters_.culled;
    return;
  }
  const SDL_BlendMode blend = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (!axisAligned(m)) {
    drawAsTriangles(nullptr, m, size, {color.r, color.g, color.b, color.a}, blend);
    return;
  }
  const SDL_Rect vis = cutToClip(sdl_rects::placeAligned(m, size).dst);
  if (empty(vis)) {
    ++counters_.culled;
    return;
  }
  list_.add(fillOp(vis, {color.r, color.g, color.b, color.a}, blend, clipIndex_));
}

void SdlRenderer::pushClip(const Rect& designRect) {
  flushRepeats();
  const Vec2 a = toPixels({designRect.minX(), designRect.maxY()});
  const Vec2 b = toPixels({designRect.maxX(), designRect.minY()});
  const int x0 = roundi(std::min(a.x, b.x)), x1 = roundi(std::max(a.x, b.x));
  const int y0 = roundi(std::min(a.y, b.y)), y1 = roundi(std::max(a.y, b.y));
  clips_.push_back(intersect(clipRect(), {x0, y0, x1 - x0, y1 - y0}));
  clipIndices_.push_back(list_.addClip(clips_.back()));
  applyClip();
}

void SdlRenderer::popClip() {
  flushRepeats();
  if (clips_.empty()) return;
  clips_.pop_back();
  clipIndices_.pop_back();
  applyClip();
}

void SdlRenderer::applyClip() {
  // SDL reads an empty clip rectangle as "no clipping"; we draw nothing instead.
  clipEmpty_ = !clips_.empty() && empty(clips_.back());
  clipIndex_ = clipIndices_.empty() ? screenClip_ : clipIndices_.back();
}

}  // namespace eng
