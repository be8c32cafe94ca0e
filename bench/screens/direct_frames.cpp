/*
 * Turns the recorded draws of the game's frames into lists of plain SDL calls and replays those
 * lists into a software renderer of its own. prepare works out where images and fills land in
 * target pixels, has the engine render each needed image once, reads it back as a ready texture,
 * and drops draws that a later opaque one hides; draw then only replays a list. For states drawn
 * in part, prepareInPart must follow prepare, and drawChanged must then take the frames in order,
 * since each repaints just a rectangle of the picture the one before it left. compareSurfaces
 * tells how far two finished pictures are apart.
 */
#include "bench/screens/direct_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/backend/sdl/sdl_graphics.h"
#include "engine/backend/sdl/sdl_rects.h"
#include "engine/core/director.h"
#include "engine/core/view.h"

namespace bench {
namespace {

// ---- The engine's mapping of design units onto target pixels, written out again ---------------------

struct Mapping {
  // Where the design area lies on the target; it is also the outermost clip of a frame.
  SDL_Rect screen{};
  // The whole output from (0, 0), which may be larger than the screen rectangle.
  SDL_Rect target{};
  // Pixels per design unit, and the design height that is needed to turn y-up design coordinates
  // into y-down pixels.
  float sx = 1, sy = 1, designH = 0;
};

// The renderer's mapping is brought up to date from the director's current view before it is read,
// as the scales and the screen rectangle come from there. With no view the design height is the
// screen's height in pixels.
Mapping mappingOf(eng::SdlRenderer& r) {
  const eng::Director* d = eng::Director::getInstance();
  const eng::View* v = d->view();
  r.updateMapping(v, d->time());
  Mapping m;
  m.screen = r.screen();
  m.target = {0, 0, r.outputSize().x, r.outputSize().y};
  m.sx = r.scaleX();
  m.sy = r.scaleY();
  m.designH = v ? v->designSize().height : static_cast<float>(m.screen.h);
  return m;
}

// Image space (pixels of the quad, y down) to target pixels.
eng::Affine imageToPixels(const Mapping& p, const eng::Affine& w, float h) {
  // t takes the y-up world to y-down pixels, and the return below turns the image's own y over as
  // well (y becomes h - y). With scale 1, no screen offset, a design height of 1024 and a 50 high
  // image moved to (10, 100), t.ty is 924, so the image's top row lands on y = 874 and its bottom
  // edge on 924.
  const eng::Affine t{p.sx * w.a,
                      -p.sy * w.b,
                      p.sx * w.c,
                      -p.sy * w.d,
                      static_cast<float>(p.screen.x) + p.sx * w.tx,
                      static_cast<float>(p.screen.y) + p.sy * (p.designH - w.ty)};
  return {t.a, t.b, -t.c, -t.d, t.c * h + t.tx, t.d * h + t.ty};
}

// The same y flip as in imageToPixels, for a single design point.
eng::Vec2 toPixels(const Mapping& p, eng::Vec2 d) {
  return {static_cast<float>(p.screen.x) + d.x * p.sx, static_cast<float>(p.screen.y) + (p.designH - d.y) * p.sy};
}

float scaleOf(const eng::Affine& m) { return std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d); }

// The tolerance grows with the matrix, so a large scale does not make rounding noise look like a
// turn. A quarter turn has its size in b and c and so does not count as aligned.
bool axisAligned(const eng::Affine& m) {
  const float eps = 1e-5f * scaleOf(m);
  return std::fabs(m.b) <= eps && std::fabs(m.c) <= eps;
}

// True when the image's two axes are still at right angles, so that a turn, a scale and perhaps a
// mirroring describe the draw. The limit is on the cosine of the angle between them. An axis of no
// length has no direction and gives false, which sends the draw down the skewed path.
bool orthogonal(const eng::Affine& m) {
  const float l1 = std::hypot(m.a, m.b), l2 = std::hypot(m.c, m.d);
  if (l1 == 0.f || l2 == 0.f) return false;
  return std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * l1 * l2;
}

using eng::sdl_rects::contains;
using eng::sdl_rects::empty;
using eng::sdl_rects::intersect;
using eng::sdl_rects::Placed;
using eng::sdl_rects::roundi;

// The edges are rounded, not the width, so two clips that share a design edge also share the pixel
// edge. The result is cut to the outer clip, so nested clips can only shrink.
SDL_Rect pixelClip(const Mapping& p, const eng::Rect& design, const SDL_Rect& outer) {
  const eng::Vec2 a = toPixels(p, {design.minX(), design.maxY()});
  const eng::Vec2 b = toPixels(p, {design.maxX(), design.minY()});
  const int x0 = roundi(std::min(a.x, b.x)), x1 = roundi(std::max(a.x, b.x));
  const int y0 = roundi(std::min(a.y, b.y)), y1 = roundi(std::max(a.y, b.y));
  return intersect(outer, {x0, y0, x1 - x0, y1 - y0});
}

// Alpha is the top byte of an ARGB8888 pixel. The row is found through the pitch, which may be
// more than four bytes a pixel times the width; x and y must lie inside the surface.
Uint32 alphaAt(const SDL_Surface* s, int x, int y) {
  Uint32 v;
  std::memcpy(&v,
              static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
                  static_cast<std::ptrdiff_t>(x) * 4,
              4);
  return v >> 24;
}

}  // namespace

// ---- Images made at their drawn size ---------------------------------------------------------------------

struct DirectFrames::Made {
  SDL_Texture* texture = nullptr;  // null: nothing shows
  // Counted from the corner of the rectangle the image was placed in, so one entry serves the same
  // image at several places; prepareFrame adds that corner back.
  SDL_Rect area{};                 // where its pixels go, in target pixels
  bool opaque = false;
};

// Working state of one prepare call, shared by all its frames so that an image met again is not
// made again. The textures go into the owner's list and outlive it.
struct DirectFrames::Maker {
  eng::SdlGraphics& engine;
  Mapping map;
  SDL_Renderer* direct;
  std::vector<SDL_Texture*>& owned;
  Stats& stats;
  using Key = std::tuple<const eng::Texture*, int, int, int, int, std::uint32_t, int, int, int>;
  // The keys hold bare texture addresses, so the recorded calls' textures must stay alive while
  // this map is in use. Entries without a texture are kept too, which saves capturing an invisible
  // image again.
  std::map<Key, Made> made;
  // Keyed by the image alone, since colour and blend are applied when these are drawn.
  std::map<const eng::Texture*, SDL_Texture*> natural;

  // The engine draws the image alone, blending off, onto a transparent target; what lands in `area` is
  // read back: its pixels, tint and opacity included, exactly as the engine puts them down.
  SDL_Surface* capture(const RecordedCall& c, const SDL_Rect& area) {
    SDL_Renderer* r = engine.sdl();
    SDL_Texture* target =
        SDL_CreateTexture(r, engine.nativeFormat(), SDL_TEXTUREACCESS_TARGET, map.target.w, map.target.h);
    // The engine's renderer is borrowed in the middle of a running game, so its target is put back
    // at the end.
    SDL_Texture* before = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, target);
    eng::SdlRenderer& er = engine.sdlRenderer();
    // A clear background of alpha 0 is what lets atDrawnSize tell untouched pixels from drawn
    // ones. Opaque black is set again after the frame.
    er.setClearColour({0, 0, 0, 0});
    const eng::Director* d = eng::Director::getInstance();
    er.beginFrame(d->view(), d->time());
    er.drawTexture(*c.texture, c.toWorld, c.size, c.color, eng::BlendMode::None);
    er.endFrame();
    er.setClearColour({0, 0, 0, 255});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Reading takes from the current target, so it has to come before the old target is restored
    // and this one destroyed. The caller frees the surface.
    SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
    SDL_SetRenderTarget(r, before);
    SDL_DestroyTexture(target);
    return s;
  }

  SDL_Texture* upload(SDL_Surface* s, const SDL_Rect& part) {
    SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, part.w, part.h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect from = part;
    // Without this the blit would blend, as surfaces with alpha do by default, and store colours
    // already multiplied by their alpha: a red of 200 at alpha 128 would arrive as about 100 and
    // be darkened again when drawn.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, &from, cut, nullptr);
    SDL_Texture* t = SDL_CreateTextureFromSurface(direct, cut);
    SDL_FreeSurface(cut);
    // From here the destructor frees the texture; callers only borrow it.
    owned.push_back(t);
    ++stats.images;
    stats.bytes += static_cast<std::size_t>(part.w) * part.h * 4;
    return t;
  }

  // An image drawn axis-aligned into `dst`: made once per image, size, mirroring, colour and blend.
  const Made& atDrawnSize(const RecordedCall& c, const SDL_Rect& dst, int flip) {
    // An image that hangs over the target's edge can be captured only where it shows. The offset
    // and size of that part are in the key, so differently cut copies get pixels of their own.
    const SDL_Rect onTarget = intersect(dst, map.target);
    const std::uint32_t colour = static_cast<std::uint32_t>(c.color.r) << 24 |
                                 static_cast<std::uint32_t>(c.color.g) << 16 |
                                 static_cast<std::uint32_t>(c.color.b) << 8 | c.color.a;
    // The last field packs two sizes into one int: a visible part of 576 × 1024 gives 57601024. It
    // stays unambiguous while the height is below 100000.
    const Key key{c.texture.get(),
                  dst.w,
                  dst.h,
                  flip,
                  static_cast<int>(c.blend),
                  colour,
                  onTarget.x - dst.x,
                  onTarget.y - dst.y,
                  onTarget.w * 100000 + onTarget.h};
    // References into a std::map survive later insertions, so the caller may hold the result while
    // more images are made.
    if (auto it = made.find(key); it != made.end()) return it->second;
    Made m;
    if (!empty(onTarget)) {
      SDL_Surface* s = capture(c, onTarget);
      // Only the non-transparent pixels are kept.
      int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
      bool opaque = true;
      for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
          const Uint32 a = alphaAt(s, x, y);
          if (a == 0) continue;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      // x1 is still -1 if no pixel had any alpha; then no texture is made and the draw is left
      // out. Otherwise the box includes both ends: columns 3 to 10 give a width of 8.
      if (x1 >= 0) {
        const SDL_Rect part{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        // A second pass, because opacity is judged inside the final box only. One hole or soft
        // edge pixel there is enough to need blending. The break leaves the inner loop and the
        // loop condition ends the outer one.
        for (int y = part.y; y < part.y + part.h && opaque; ++y)
          for (int x = part.x; x < part.x + part.w; ++x)
            if (alphaAt(s, x, y) != 255) {
              opaque = false;
              break;
            }
        m.texture = upload(s, part);
        m.area = {onTarget.x - dst.x + part.x, onTarget.y - dst.y + part.y, part.w, part.h};
        // An additive draw lets what is below shine through whatever its alpha, so it must never
        // count as a cover in dropHidden.
        m.opaque = opaque && c.blend != eng::BlendMode::Additive;
        // Set once here, since issue copies these textures without touching their blend mode; tint
        // and opacity are already in the pixels.
        SDL_SetTextureBlendMode(m.texture, c.blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD
                                           : m.opaque                          ? SDL_BLENDMODE_NONE
                                                                               : SDL_BLENDMODE_BLEND);
      }
      SDL_FreeSurface(s);
    }
    return made.emplace(key, m).first->second;
  }

  // The image at its own size, for draws that turn it.
  SDL_Texture* atOwnSize(const RecordedCall& c) {
    if (auto it = natural.find(c.texture.get()); it != natural.end()) return it->second;
    const int w = c.texture->width(), h = c.texture->height();
    // The copy is drawn untinted, one texel to one pixel, with a transform that undoes
    // imageToPixels. With scale 1, no screen offset, a design height of 1024 and an image 64 high,
    // its world y is 960, which maps the top row back to y = 0.
    RecordedCall plain = c;
    plain.color = {255, 255, 255, 255};
    plain.size = {static_cast<float>(w), static_cast<float>(h)};
    // Lands on target pixels (0, 0)..(w, h).
    plain.toWorld = {1 / map.sx,
                     0,
                     0,
                     1 / map.sy,
                     -static_cast<float>(map.screen.x) / map.sx,
                     (static_cast<float>(map.screen.y) + map.sy * map.designH - static_cast<float>(h)) / map.sy};
    SDL_Surface* s = capture(plain, {0, 0, w, h});
    SDL_Texture* t = upload(s, {0, 0, w, h});
    SDL_FreeSurface(s);
    return natural.emplace(c.texture.get(), t).first->second;
  }
};

// ---- Preparing ---------------------------------------------------------------------------------------------

DirectFrames::DirectFrames(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  if (!renderer_) {
    std::fprintf(stderr, "bench_screens: no direct renderer: %s\n", SDL_GetError());
    std::exit(1);
  }
}

// Textures go before the renderer they belong to, and the renderer before the surface it draws
// into. The kept picture is in owned_ too and needs no line of its own.
DirectFrames::~DirectFrames() {
  for (SDL_Texture* t : owned_) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
}

// Appends one list of ops per recorded frame and averages the counts over them. The recorded count
// takes in draws that turn out invisible or hidden, while the drawn count is taken after those are
// gone.
void DirectFrames::prepare(const std::vector<RecordedFrame>& frames, eng::SdlGraphics& engine) {
  Maker maker{engine, mappingOf(engine.sdlRenderer()), renderer_, owned_, stats_, {}, {}};
  std::size_t recorded = 0, drawn = 0;
  double pixels = 0;
  for (const RecordedFrame& f : frames) {
    frames_.push_back(prepareFrame(f, maker));
    drawn += frames_.back().size();
    for (const Op& op : frames_.back()) {
      // Copies and fills were cut to their clip when they were made. For turned and skewed draws
      // dst is the box around them, so the figure is an upper bound.
      const SDL_Rect touched =
          op.kind == Op::Kind::Copy || op.kind == Op::Kind::Fill ? op.dst : intersect(op.dst, op.clip);
      pixels += static_cast<double>(touched.w) * touched.h;
    }
    for (const RecordedCall& c : f)
      recorded += c.kind == RecordedCall::Kind::Image || c.kind == RecordedCall::Kind::Fill;
  }
  // At least 1, so an empty recording gives zeros and no division by zero.
  const auto n = static_cast<double>(std::max<std::size_t>(1, frames.size()));
  stats_.drawsPerFrame = static_cast<double>(drawn) / n;
  stats_.recordedPerFrame = static_cast<double>(recorded) / n;
  stats_.pixelsPerFrame = pixels / n;
}

// Replays the recorded calls in order with a clip stack and turns each visible one into an op.
// Aligned images become one-to-one copies of ready pixels; turned and skewed ones keep their
// own-size texture and are transformed at draw time.
std::vector<DirectFrames::Op> DirectFrames::prepareFrame(const RecordedFrame& frame, Maker& maker) {
  const Mapping& map = maker.map;
  std::vector<Op> ops;
  // The screen starts black; a background that covers it takes this away below.
  ops.push_back(
      {Op::Kind::Fill, nullptr, {}, map.screen, {}, 0, SDL_FLIP_NONE, {0, 0, 0, 255}, SDL_BLENDMODE_NONE, {}, true});
  std::vector<SDL_Rect> clips{map.screen};
  for (const RecordedCall& c : frame) {
    switch (c.kind) {
      case RecordedCall::Kind::PushClip: clips.push_back(pixelClip(map, c.clip, clips.back())); continue;
      case RecordedCall::Kind::PopClip:
        // The screen's own clip at the bottom is never popped, so clips.back() is valid
        // throughout.
        if (clips.size() > 1) clips.pop_back();
        continue;
      case RecordedCall::Kind::Fill: {
        if (c.color.a == 0 || c.size.width <= 0 || c.size.height <= 0) continue;
        const eng::Affine m = imageToPixels(map, c.toWorld, c.size.height);
        if (!axisAligned(m)) {
          std::fprintf(stderr, "bench_screens: a turned solid rectangle is not drawn on the direct side\n");
          continue;
        }
        // The clip is applied to the rectangle itself, so the op carries no clip, and dropHidden
        // sees the area it really covers.
        const SDL_Rect vis = intersect(eng::sdl_rects::placeAligned(m, c.size).dst, clips.back());
        if (empty(vis)) continue;
        const bool opaque = c.color.a == 255;
        ops.push_back({Op::Kind::Fill,
                       nullptr,
                       {},
                       vis,
                       {},
                       0,
                       SDL_FLIP_NONE,
                       {c.color.r, c.color.g, c.color.b, c.color.a},
                       opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                       {},
                       opaque});
        continue;
      }
      case RecordedCall::Kind::Image: break;
    }
    if (!c.texture || c.texture->empty() || c.color.a == 0 || c.size.width <= 0 || c.size.height <= 0) continue;
    const eng::Affine m = imageToPixels(map, c.toWorld, c.size.height);
    if (axisAligned(m)) {
      const Placed p = eng::sdl_rects::placeAligned(m, c.size);
      // Tested before atDrawnSize, so an image wholly outside its clip costs no capture and no
      // texture.
      if (empty(p.dst) || empty(intersect(p.dst, clips.back()))) continue;
      const Made& made = maker.atDrawnSize(c, p.dst, p.flip);
      if (!made.texture) continue;
      const SDL_Rect area{p.dst.x + made.area.x, p.dst.y + made.area.y, made.area.w, made.area.h};
      const SDL_Rect vis = intersect(area, clips.back());
      if (empty(vis)) continue;
      // The texture has its drawn size, so source and destination shift by the same pixels: an
      // area from x = 100, 50 wide, under a clip that starts at 120 copies 30 columns from source
      // column 20.
      ops.push_back({Op::Kind::Copy,
                     made.texture,
                     {vis.x - area.x, vis.y - area.y, vis.w, vis.h},
                     vis,
                     {},
                     0,
                     SDL_FLIP_NONE,
                     {},
                     SDL_BLENDMODE_NONE,
                     {},
                     made.opaque});
      continue;
    }
    const eng::Rect bounds = m.applyRect({0, 0, c.size.width, c.size.height});
    // Rounded outwards so the box holds every pixel the draw may touch: 10.3 to 20.1 becomes 10 to
    // 21, a width of 11.
    const SDL_Rect box{static_cast<int>(std::floor(bounds.minX())), static_cast<int>(std::floor(bounds.minY())),
                       static_cast<int>(std::ceil(bounds.maxX()) - std::floor(bounds.minX())),
                       static_cast<int>(std::ceil(bounds.maxY()) - std::floor(bounds.minY()))};
    if (empty(intersect(box, clips.back()))) continue;
    const bool opaqueTexture = c.texture->opaque();
    // Blending may be left off for an opaque image at full opacity, yet the ops below are marked
    // not opaque, because a turned image does not fill its box.
    const SDL_BlendMode blend = c.blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD
                                : c.blend == eng::BlendMode::None || (opaqueTexture && c.color.a == 255)
                                    ? SDL_BLENDMODE_NONE
                                    : SDL_BLENDMODE_BLEND;
    const SDL_Color colour{c.color.r, c.color.g, c.color.b, c.color.a};
    if (!orthogonal(m)) {
      // Two triangles over the corners (the sparks are far smaller than a tile of the engine's).
      Op op{Op::Kind::Skewed, maker.atOwnSize(c), {}, box, {}, 0, SDL_FLIP_NONE, colour, blend, clips.back(), false};
      // An index and not a pointer, because vertices_ may move as later frames add to it. The
      // corners go in as top left, top right, bottom left, bottom right, the order kCorners in
      // issue relies on.
      op.firstVertex = static_cast<int>(vertices_.size());
      for (const eng::Vec2 uv : {eng::Vec2{0, 0}, eng::Vec2{1, 0}, eng::Vec2{0, 1}, eng::Vec2{1, 1}}) {
        const eng::Vec2 p = m.apply({uv.x * c.size.width, uv.y * c.size.height});
        vertices_.push_back({{p.x, p.y}, colour, {uv.x, uv.y}});
      }
      ops.push_back(op);
      continue;
    }
    // Turned: as the engine turns it, about the centre, from the image at its own size.
    const float angle = std::atan2(m.b, m.a);
    const float s1 = std::hypot(m.a, m.b);
    // The image's y axis measured along the perpendicular of its x axis; a negative value means
    // the draw is mirrored. With a = 0, b = 2, c = -2, d = 0 the angle is 90° and s2 is 2; with c
    // = 2 it is -2, which becomes a vertical flip and a height scale of 2.
    float s2 = -m.c * std::sin(angle) + m.d * std::cos(angle);
    const bool mirrored = s2 < 0;
    s2 = std::fabs(s2);
    const eng::Vec2 centre = m.apply({c.size.width / 2, c.size.height / 2});
    const float w = s1 * c.size.width, h = s2 * c.size.height;
    // The float rectangle is the image before the turn, set about the same centre, since SDL turns
    // a copy about the middle of its destination. The angle is in degrees, clockwise in y-down
    // pixels as SDL wants it.
    ops.push_back({Op::Kind::Turned,
                   maker.atOwnSize(c),
                   {},
                   box,
                   {centre.x - w / 2, centre.y - h / 2, w, h},
                   angle * 180.0 / eng::kPi,
                   mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE,
                   colour,
                   blend,
                   clips.back(),
                   false});
  }
  // frames_ is empty only while the first frame is prepared, since prepare appends a list after
  // this method has returned it.
  if (std::getenv("BENCH_SCREENS_LIST") && frames_.empty())
    for (const Op& o : ops)
      std::fprintf(stderr, "op %d dst %d,%d %dx%d opaque %d colour %d,%d,%d,%d\n", static_cast<int>(o.kind), o.dst.x,
                   o.dst.y, o.dst.w, o.dst.h, o.opaque, o.color.r, o.color.g, o.color.b, o.color.a);
  dropHidden(ops);
  return ops;
}

// Walks back from the top: whatever lies wholly under a later opaque draw is never seen.
void DirectFrames::dropHidden(std::vector<Op>& ops) {
  std::vector<SDL_Rect> covers;
  std::vector<Op> kept;
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
    // Each cover is tried alone, so a draw hidden only by two covers together is kept. The opening
    // black fill goes as soon as one opaque draw covers the screen.
    const bool hidden =
        std::any_of(covers.begin(), covers.end(), [&](const SDL_Rect& c) { return contains(c, it->dst); });
    if (hidden) continue;
    if (it->opaque) covers.push_back(it->dst);
    kept.push_back(*it);
  }
  // The ops were gathered from the top down; reversing them restores the painting order.
  ops.assign(kept.rbegin(), kept.rend());
}

// ---- Drawing -------------------------------------------------------------------------------------------

void DirectFrames::draw(std::size_t i) const {
  issue(frames_[i], nullptr);
  // SDL may queue render commands. The flush puts their cost inside the timed call and the pixels
  // into the surface before it is compared.
  SDL_RenderFlush(renderer_);
}

// Sends the ops to the current render target, whichever the caller has set. With a rectangle
// given, ops that cannot reach it are skipped and the rest are clipped to it.
void DirectFrames::issue(const std::vector<Op>& ops, const SDL_Rect* within) const {
  SDL_Renderer* r = renderer_;
  SDL_Rect clip{};
  bool clipped = false;
  const auto clipTo = [&](const SDL_Rect& c) {
    // A clip equal to the one in force is not set again, which spares a call for runs of draws
    // under the same clip.
    if (clipped && std::memcmp(&clip, &c, sizeof c) == 0) return;
    clip = c;
    clipped = true;
    SDL_RenderSetClipRect(r, &clip);
  };
  if (within) clipTo(*within);
  for (const Op& op : ops) {
    if (within && empty(intersect(op.kind == Op::Kind::Copy || op.kind == Op::Kind::Fill ? op.dst : op.clip, *within)))
      continue;
    switch (op.kind) {
      case Op::Kind::Copy: SDL_RenderCopy(r, op.texture, &op.src, &op.dst); break;
      case Op::Kind::Fill:
        SDL_SetRenderDrawBlendMode(r, op.blend);
        SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, op.color.a);
        SDL_RenderFillRect(r, &op.dst);
        break;
      case Op::Kind::Turned:
      case Op::Kind::Skewed:
        // When only a part is redrawn, the op's own clip and that part must both hold.
        clipTo(within ? intersect(op.clip, *within) : op.clip);
        // An own-size texture is shared by draws of differing blend, so the mode is set before
        // each one.
        SDL_SetTextureBlendMode(op.texture, op.blend);
        if (op.kind == Op::Kind::Skewed) {
          static const int kCorners[] = {0, 1, 3, 0, 3, 2};
          SDL_RenderGeometry(r, op.texture, &vertices_[static_cast<std::size_t>(op.firstVertex)], 4, kCorners, 6);
        } else {
          SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
          SDL_SetTextureAlphaMod(op.texture, op.color.a);
          SDL_RenderCopyExF(r, op.texture, nullptr, &op.turnedDst, op.angle, nullptr, op.flip);
        }
        if (within) clipTo(*within);
        break;
    }
  }
  // The next call starts out assuming that no clip is set.
  if (clipped) SDL_RenderSetClipRect(r, nullptr);
}

namespace {

bool sameFRect(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Textures can be compared by address because Maker hands out the same one for equal draws of an
// image. The integer rectangles and colours have no padding, so comparing their bytes is enough.
bool sameOp(const DirectFrames::Op& a, const DirectFrames::Op& b) {
  return a.kind == b.kind && a.texture == b.texture && std::memcmp(&a.src, &b.src, sizeof a.src) == 0 &&
         std::memcmp(&a.dst, &b.dst, sizeof a.dst) == 0 && sameFRect(a.turnedDst, b.turnedDst) && a.angle == b.angle &&
         a.flip == b.flip && std::memcmp(&a.color, &b.color, sizeof a.color) == 0 && a.blend == b.blend &&
         std::memcmp(&a.clip, &b.clip, sizeof a.clip) == 0;
}

SDL_Rect touchedBy(const DirectFrames::Op& op) {
  return op.kind == DirectFrames::Op::Kind::Copy || op.kind == DirectFrames::Op::Kind::Fill
             ? op.dst
             : intersect(op.clip, op.dst);
}

// The one rectangle around every op that one frame has and the other has not: what a program that knows
// what moved draws again.
SDL_Rect differingArea(const std::vector<DirectFrames::Op>& before, const std::vector<DirectFrames::Op>& now) {
  SDL_Rect area{0, 0, 0, 0};
  const auto add = [&](const DirectFrames::Op& op) {
    const SDL_Rect t = touchedBy(op);
    if (empty(t)) return;
    // The first rectangle replaces the empty one, so the area starts at a real change and not at
    // (0, 0).
    area = empty(area) ? t : eng::sdl_rects::unite(area, t);
  };
  const auto missingFrom = [](const std::vector<DirectFrames::Op>& ops, const DirectFrames::Op& op) {
    return std::none_of(ops.begin(), ops.end(), [&](const DirectFrames::Op& o) { return sameOp(o, op); });
  };
  // Both directions are needed: a draw that moved must appear in its new place and be wiped from
  // its old one. A 20 wide image going from x = 100 to 110 gives an area from 100 to 130.
  for (const auto& op : now)
    if (missingFrom(before, op)) add(op);
  for (const auto& op : before)
    if (missingFrom(now, op)) add(op);
  return area;
}

}  // namespace

// Needs prepare to have run and first to be one of its frames. That frame is painted whole as the
// starting picture; its own changed rectangle stays empty, and measuring begins with the one after
// it.
void DirectFrames::prepareInPart(std::size_t first) {
  changed_.assign(frames_.size(), SDL_Rect{0, 0, 0, 0});
  double pixels = 0;
  for (std::size_t i = first + 1; i < frames_.size(); ++i) {
    changed_[i] = differingArea(frames_[i - 1], frames_[i]);
    pixels += static_cast<double>(changed_[i].w) * changed_[i].h;
  }
  // What the calls of a frame touch is now its changed rectangle (the whole copy aside, as on the game's side).
  if (frames_.size() > first + 1) stats_.pixelsPerFrame = pixels / static_cast<double>(frames_.size() - first - 1);
  kept_ = SDL_CreateTexture(renderer_, surface_->format->format, SDL_TEXTUREACCESS_TARGET, surface_->w, surface_->h);
  if (!kept_) {
    std::fprintf(stderr, "bench_screens: no kept picture: %s\n", SDL_GetError());
    std::exit(1);
  }
  owned_.push_back(kept_);
  // The kept picture replaces what is on the surface, with no blending.
  SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
  // Painted into the kept picture and copied to the surface, so both already show the first frame
  // when the first change is drawn.
  SDL_SetRenderTarget(renderer_, kept_);
  issue(frames_[first], nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, kept_, nullptr, nullptr);
  SDL_RenderFlush(renderer_);
}

// Relies on the kept picture holding frame i - 1, since the rectangle covers only the difference
// from it. Skipping or repeating frames out of order would leave old pixels behind.
void DirectFrames::drawChanged(std::size_t i) const {
  const SDL_Rect& area = changed_[i];
  // Nothing changed, so the surface still shows the right picture and even the whole copy is
  // saved.
  if (empty(area)) return;
  SDL_SetRenderTarget(renderer_, kept_);
  // All ops that reach the rectangle are issued, not just the changed ones. The list begins from
  // the black fill or from an opaque draw that covers it, so translucent draws do not build up
  // over the last frame.
  issue(frames_[i], &area);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, kept_, nullptr, nullptr);
  SDL_RenderFlush(renderer_);
}

// Both surfaces must hold 32-bit pixels with the same channel order. Missing surfaces or unequal
// sizes give the largest possible count, which no real comparison reaches.
PixelDifference compareSurfaces(SDL_Surface* a, SDL_Surface* b) {
  PixelDifference d;
  if (!a || !b || a->w != b->w || a->h != b->h) {
    d.pixels = static_cast<std::size_t>(-1);
    return d;
  }
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * a->pitch);
    const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * b->pitch);
    for (int x = 0; x < a->w; ++x) {
      // The top byte is left out, so pictures that differ in alpha alone count as equal.
      if ((ra[x] & 0xffffff) == (rb[x] & 0xffffff)) continue;
      ++d.pixels;
      // The largest gap in one colour channel over the whole picture: 0x102030 against 0x102235 is
      // one pixel, with a difference of 5.
      for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((ra[x] >> shift) & 0xff), cb = static_cast<int>((rb[x] >> shift) & 0xff);
        d.maxChannel = std::max(d.maxChannel, std::abs(ca - cb));
      }
    }
  }
  return d;
}

}  // namespace bench
