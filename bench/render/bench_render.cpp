// A micro-benchmark of two synthetic scenes shaped like the busiest screens, on the software renderer
// (768 × 1024 offscreen, where every image is drawn at its own size), each measured next to direct SDL
// calls drawing the same pixels, so the engine's overhead shows as a ratio (the real screens, with their
// real images and sizes, are bench/screens):
//   play:   a full opaque background, 15 tubes of 70 × 300 and 52 balls of 58 × 58 (Sprites);
//   levels: 335 buttons with number labels in a clipped scroll view (Button, Label, ScrollView).
// A frame is the director's update and draw (stepFrame); the direct frame is clear, copies, flush.
//
//   bench_render                  Google Benchmark; counters engine_ms, direct_ms, ratio
//   bench_render --frames N       N frames of each, no timing framework, for callgrind:
//     valgrind --tool=callgrind --toggle-collect='bench_*_frames*' bench_render --frames 50
//   (then callgrind_annotate --inclusive=yes shows the instructions of each bench_*_frames function)
// Textures are generated here; the label font is the game's one in the source tree, else a system one.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_graphics.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/view.h"
#include "engine/nodes/button.h"
#include "engine/nodes/label.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/texture_cache.h"

#ifndef MARBLESORT_SOURCE_DIR
// Without a build definition the font is looked for relative to the working directory.
#define MARBLESORT_SOURCE_DIR "."
#endif

namespace {
using namespace eng;

// The surface, the view's design size and the background image share this size, so one design unit
// is one pixel. The fixed coordinates below and centred() depend on that.
constexpr int kW = 768, kH = 1024;

// ---- Generated images ---------------------------------------------------------------------------------

void savePng(const std::string& path, int w, int h, Uint32 (*pixel)(int x, int y, int w, int h)) {
  // The format has to agree with the packing in abgr(), since the pixel callbacks' results are
  // stored as whole 32-bit values.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < h; ++y) {
    // The pitch counts bytes and may exceed w * 4, so each row is found through a byte pointer
    // before the cast.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < w; ++x) row[x] = pixel(x, y, w, h);
  }
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

// Each component must already lie in 0..255: nothing is masked, so a larger value would spill into
// the neighbouring channel.
Uint32 abgr(int r, int g, int b, int a) {
  return static_cast<Uint32>(a) << 24 | static_cast<Uint32>(b) << 16 | static_cast<Uint32>(g) << 8 |
         static_cast<Uint32>(r);
}

// Stays within a byte over the whole image: red ends at 20 + 767 / 8 = 115 and green at 30 + 1023
// * 150 / 1024 = 179. Alpha is 255 everywhere, which lets the direct side copy it without
// blending.
Uint32 background(int x, int y, int, int h) { return abgr(20 + x / 8, 30 + y * 150 / h, 90, 255); }

// A disc sampled at pixel centres, with d the distance from the middle as a share of the radius.
// The outer 5 % fades out: alpha is 255 up to d = 0.95, about 127 at 0.975 and 0 at the rim, so
// blending has partly transparent pixels to work on.
Uint32 ball(int x, int y, int w, int h) {
  const float dx = (x + 0.5f - w / 2.f) / (w / 2.f), dy = (y + 0.5f - h / 2.f) / (h / 2.f);
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d > 1.f) return 0;
  const int a = d > 0.95f ? static_cast<int>((1.f - d) * 20 * 255) : 255;
  return abgr(200 - static_cast<int>(d * 100), 40, 60, a);
}

// Walls 4 pixels thick on the left, right and bottom. Between them the top 10 rows are fully
// transparent, and the rest is a faint fill of alpha 40 that must be blended.
Uint32 tube(int x, int y, int w, int h) {
  const bool wall = x < 4 || x >= w - 4 || y >= h - 4;
  if (wall) return abgr(230, 230, 240, 230);
  return y < 10 ? 0 : abgr(200, 220, 255, 40);
}

// Owns the temporary folder: the constructor writes the images that both sides load later, and the
// destructor removes them. The process id in the folder's name keeps simultaneous runs apart.
struct Assets {
  std::filesystem::path dir;
  std::string font;
  Assets() {
    dir = std::filesystem::temp_directory_path() / ("bench_render_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    savePng((dir / "bg.png").string(), kW, kH, background);
    savePng((dir / "ball.png").string(), 58, 58, ball);
    savePng((dir / "tube.png").string(), 70, 300, tube);
    savePng((dir / "button.png").string(), 100, 100, ball);
    for (const std::string& c : {std::string(MARBLESORT_SOURCE_DIR) + "/assets/MONTSERRAT-SEMIBOLD.TTF",
                                 std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")})
      if (std::filesystem::exists(c)) {
        font = c;
        break;
      }
    if (font.empty()) std::fprintf(stderr, "bench_render: no TrueType font found; labels stay empty\n");
  }
  ~Assets() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A plain name such as "ball.png" lands in the temporary folder; a name that starts with a
  // slash, like the system font's, comes back unchanged.
  [[nodiscard]] std::string path(const std::string& name) const {
    return name.starts_with('/') ? name : (dir / name).string();
  }
};

// ---- The engine side ----------------------------------------------------------------------------------

struct Engine {
  // Declared before the graphics so that it is destroyed after them. The name resolver below
  // captures `this`, so an Engine must stay at the address where it was built.
  Assets assets;
  std::unique_ptr<SdlGraphics> g;
  Engine() {
    g = SdlGraphics::createOffscreen(kW, kH, [this](const std::string& n) { return assets.path(n); });
    if (!g) {
      std::fprintf(stderr, "bench_render: no offscreen renderer: %s\n", SDL_GetError());
      std::exit(1);
    }
    auto v = std::make_unique<View>(Size{kW, kH});
    v->setDesignSize(kW, kH, FitPolicy::ExactFit);
    Director::getInstance()->setView(std::move(v));
    // The director gets a plain pointer; ownership stays with this struct.
    Director::getInstance()->setGraphics(g.get());
  }
  // Runs before the members are destroyed, so the director and the cached textures are let go
  // while the renderer still exists.
  ~Engine() {
    Director::reset();
    TextureCache::getInstance().clear();
  }
};

std::unique_ptr<Engine> g_engine;

Engine& engine() {
  if (!g_engine) g_engine = std::make_unique<Engine>();
  return *g_engine;
}

// Borrows its texture; Direct::owned is what frees it.
struct Item {
  SDL_Texture* tex;
  SDL_Rect dst;
};

// Tube and ball centres of the play screen, shared by both sides.
std::vector<Vec2> tubeCentres() {
  // Two rows with y pointing up: eight tubes at x 60..704 in the upper row, then seven at
  // 106..658, shifted by half the 92 pitch.
  std::vector<Vec2> v;
  for (int i = 0; i < 8; ++i) v.push_back({60.f + i * 92.f, 700.f});
  for (int i = 0; i < 7; ++i) v.push_back({106.f + i * 92.f, 300.f});
  return v;
}
std::vector<Vec2> ballCentres() {
  std::vector<Vec2> v;
  const auto tubes = tubeCentres();
  // Four balls to a tube, so 52 fill the first 13 and leave two empty. Ball 5 goes to tube 1 as
  // its second from the bottom: x = 152, y = 700 - 150 + 35 + 62 = 647.
  for (int i = 0; i < 52; ++i) {
    const Vec2 t = tubes[static_cast<std::size_t>(i / 4)];
    v.push_back({t.x, t.y - 150.f + 35.f + static_cast<float>(i % 4) * 62.f});
  }
  return v;
}

constexpr int kButtons = 335, kColumns = 5;
constexpr float kRowPitch = 140.f;
// In design coordinates, y up: the view covers y 140 to 900.
const Rect kScrollRect{0, 140, kW, 760};

// Children are added background, tubes, balls, the same order in which directPlay() lists its
// items; overlapping translucent pixels depend on it.
Scene* buildPlay() {
  Scene* s = Scene::create();
  Sprite* bg = Sprite::create("bg.png");
  bg->setPosition(kW / 2.f, kH / 2.f);
  s->addChild(bg);
  for (Vec2 c : tubeCentres()) {
    Sprite* t = Sprite::create("tube.png");
    t->setPosition(c);
    s->addChild(t);
  }
  for (Vec2 c : ballCentres()) {
    Sprite* b = Sprite::create("ball.png");
    b->setPosition(c);
    s->addChild(b);
  }
  return s;
}

// Rounds a part-filled last row up to a whole one. Here 335 / 5 = 67 rows of 140 give 9380.
float innerHeight() { return std::ceil(static_cast<float>(kButtons) / kColumns) * kRowPitch; }
// Row 0 is at the top of the content, hence the subtraction: button 0 is centred at (94, 9310),
// and button 334, in column 4 of row 66, at (674, 70).
Vec2 buttonCentreInContent(int i) {
  const int column = i % kColumns;
  const int row = i / kColumns;
  return {94.f + static_cast<float>(column) * 145.f, innerHeight() - 70.f - static_cast<float>(row) * kRowPitch};
}

Scene* buildLevels(const std::string& font) {
  Scene* s = Scene::create();
  Sprite* bg = Sprite::create("bg.png");
  bg->setPosition(kW / 2.f, kH / 2.f);
  s->addChild(bg);
  ScrollView* sv = ScrollView::create();
  sv->setContentSize(kScrollRect.size);
  sv->setPosition(kScrollRect.origin);
  // The direct side draws no scroll bar, so one here would make the two pictures differ.
  sv->setScrollBarEnabled(false);
  sv->setInnerContainerSize({kW, innerHeight()});
  s->addChild(sv);
  for (int i = 0; i < kButtons; ++i) {
    Button* b = Button::create("button.png");
    b->setPosition(buttonCentreInContent(i));
    Label* l = Label::createWithTTF(std::to_string(i + 1), font, 40);
    l->setPosition(50, 50);
    b->addChild(l);
    sv->addChild(b);
  }
  return s;
}

void runScene(Scene* s) {
  Director* d = Director::getInstance();
  if (d->getRunningScene())
    d->replaceScene(s);
  else
    d->runWithScene(s);
  d->stepFrame(1.0 / 60);  // applies the change
  // One more frame, so that work done only on a scene's first frame is over before measuring
  // starts.
  d->stepFrame(1.0 / 60);
}

// ---- The direct side: the same pixels, with everything known in advance --------------------------------

SDL_Texture* directTexture(SDL_Renderer* r, SDL_Surface* s, Uint32 format) {
  // Takes over `s` and frees it, so callers must not touch the surface afterwards. The returned
  // texture is the caller's to destroy.
  SDL_Surface* n = SDL_ConvertSurfaceFormat(s, format, 0);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, n);
  SDL_FreeSurface(n);
  SDL_FreeSurface(s);
  return t;
}

SDL_Rect centred(Vec2 designCentre, int w, int h) {
  // Same rounding as the engine: each edge to the nearest pixel.
  const float x0 = designCentre.x - w / 2.f, y0 = static_cast<float>(kH) - (designCentre.y + h / 2.f);
  // Flips y, since SDL counts down from the top: a 58 × 58 ball centred at (60, 585) gets left 31
  // and top 1024 - 614 = 410. The size is the distance between the rounded edges, not a rounding
  // of its own.
  const int l = static_cast<int>(std::lround(x0)), t = static_cast<int>(std::lround(y0));
  return {l, t, static_cast<int>(std::lround(x0 + w)) - l, static_cast<int>(std::lround(y0 + h)) - t};
}

// A flat list of copies made on the engine's own renderer, which is only borrowed. The textures in
// `owned` belong to that renderer, so this object must be destroyed first.
struct Direct {
  SDL_Renderer* r = nullptr;
  std::vector<SDL_Texture*> owned;
  std::vector<Item> items;
  bool clip = false;
  SDL_Rect clipRect{};
  std::size_t clippedFrom = 0;  // items from here on are drawn inside the clip

  SDL_Texture* load(const std::string& path, Uint32 format) {
    SDL_Texture* t = directTexture(r, IMG_Load(path.c_str()), format);
    owned.push_back(t);
    return t;
  }
  ~Direct() {
    for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
  }
  void frame() const {
    // The engine draws with the same renderer, so the clear colour is set for every frame instead
    // of being taken for granted.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Set once, on reaching the first clipped item, and left on for the rest of the list. The
      // levels background at index 0 is therefore drawn unclipped.
      if (clip && i == clippedFrom) SDL_RenderSetClipRect(r, &clipRect);
      SDL_RenderCopy(r, items[i].tex, nullptr, &items[i].dst);
    }
    // Lifted again so that the clip does not leak into the next user of the shared renderer.
    if (clip) SDL_RenderSetClipRect(r, nullptr);
    // SDL queues render commands; the flush carries them out, so that the timing includes the
    // drawing and grab() finds finished pixels.
    SDL_RenderFlush(r);
  }
};

std::unique_ptr<Direct> directPlay() {
  auto d = std::make_unique<Direct>();
  SdlGraphics& g = *engine().g;
  d->r = g.sdl();
  const Assets& a = engine().assets;
  // Converting to the renderer's native format happens here, at load time, and so stays out of the
  // measured frames.
  SDL_Texture* bg = d->load(a.path("bg.png"), g.nativeFormat());
  SDL_Texture* tube = d->load(a.path("tube.png"), g.nativeFormat());
  SDL_Texture* ball = d->load(a.path("ball.png"), g.nativeFormat());
  // The image is opaque, so a plain copy gives the same pixels as blending for less work.
  SDL_SetTextureBlendMode(bg, SDL_BLENDMODE_NONE);
  SDL_SetTextureBlendMode(tube, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(ball, SDL_BLENDMODE_BLEND);
  d->items.push_back({bg, {0, 0, kW, kH}});
  for (Vec2 c : tubeCentres()) d->items.push_back({tube, centred(c, 70, 300)});
  for (Vec2 c : ballCentres()) d->items.push_back({ball, centred(c, 58, 58)});
  return d;
}

std::unique_ptr<Direct> directLevels(const std::string& font) {
  auto d = std::make_unique<Direct>();
  SdlGraphics& g = *engine().g;
  d->r = g.sdl();
  const Assets& a = engine().assets;
  SDL_Texture* bg = d->load(a.path("bg.png"), g.nativeFormat());
  SDL_Texture* button = d->load(a.path("button.png"), g.nativeFormat());
  SDL_SetTextureBlendMode(bg, SDL_BLENDMODE_NONE);
  SDL_SetTextureBlendMode(button, SDL_BLENDMODE_BLEND);
  d->items.push_back({bg, {0, 0, kW, kH}});
  TTF_Font* f = font.empty() ? nullptr : TTF_OpenFont(font.c_str(), 40);
  // The scroll view opens at the top: content y = view height − content height.
  const float originY = kScrollRect.minY() + kScrollRect.size.height - innerHeight();
  d->clip = true;
  d->clippedFrom = d->items.size();
  // SDL wants the top edge counted from above: 1024 - 900 = 124, with a height of 760.
  d->clipRect = {0, kH - static_cast<int>(kScrollRect.maxY()), kW, static_cast<int>(kScrollRect.size.height)};
  for (int i = 0; i < kButtons; ++i) {
    const Vec2 c = buttonCentreInContent(i) + Vec2{0, originY};
    // Keeps six rows, centred at y 830 down to 130; the sixth is cut by the clip. The seventh, at
    // -10, ends at 40, below the view's lower edge at 140. That leaves 30 of the 335 buttons.
    if (c.y + 50 < kScrollRect.minY() || c.y - 50 > kScrollRect.maxY()) continue;  // known to be hidden
    d->items.push_back({button, centred(c, 100, 100)});
    if (!f) continue;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, std::to_string(i + 1).c_str(), {255, 255, 255, 255});
    // Read before directTexture() frees the surface.
    const int w = s->w, h = s->h;
    SDL_Texture* t = directTexture(d->r, s, g.nativeFormat());
    // Only load() registers its textures by itself; this one came straight from directTexture().
    d->owned.push_back(t);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    d->items.push_back({t, centred(c, w, h)});
  }
  if (f) TTF_CloseFont(f);
  return d;
}

// ---- Scenes, set up once each ---------------------------------------------------------------------------

struct Setup {
  Scene* scene;  // retained below
  std::unique_ptr<Direct> direct;
};

std::vector<std::uint32_t> grab() {
  SDL_Surface* s = engine().g->surface();
  // Packed without row padding, so the copy goes row by row from a surface whose pitch may be
  // wider.
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    std::memcpy(&px[static_cast<std::size_t>(y) * kW],
                static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch, std::size_t{kW} * 4);
  return px;
}

// Both sides must draw the same picture, or the ratio means nothing.
void checkSamePixels(const char* name, const Direct& d) {
  Director::getInstance()->stepFrame(1.0 / 60);
  // Both sides draw on one surface, so the engine's picture must be copied before the direct frame
  // overwrites it.
  const auto a = grab();
  d.frame();
  const auto b = grab();
  std::size_t diff = 0;
  // Counts whole pixels, however small the difference. The result is only printed; a mismatch does
  // not stop the run.
  for (std::size_t i = 0; i < a.size(); ++i) diff += a[i] != b[i];
  std::fprintf(stderr, "bench_render: %s: engine and direct frames differ in %zu of %zu pixels\n", name, diff,
               a.size());
}

enum class Which { Play, Levels };

// Static storage starts these out zeroed, and setup() takes a null scene to mean not built yet.
Setup g_play, g_levels;

Setup& setup(Which w) {
  static Which current = Which::Play;
  // Needed for the very first call: `current` already says Play although no scene is running.
  static bool any = false;
  Setup& s = w == Which::Play ? g_play : g_levels;
  if (!s.scene) {
    Engine& e = engine();
    s.scene = w == Which::Play ? buildPlay() : buildLevels(e.assets.font);
    // Our own reference keeps the scene alive when the other one replaces it in the director, so
    // it can be run again. main() releases it.
    s.scene->retain();
    s.direct = w == Which::Play ? directPlay() : directLevels(e.assets.font);
  }
  // Repeated calls for the scene already running skip the switch and the pixel check.
  if (!any || current != w) {
    runScene(s.scene);
    current = w;
    any = true;
    checkSamePixels(w == Which::Play ? "play" : "levels", *s.direct);
  }
  return s;
}

// ---- Google Benchmark ---------------------------------------------------------------------------------

void frameBench(benchmark::State& state, Which w) {
  Setup& s = setup(w);
  Director* d = Director::getInstance();
  double engineTotal = 0, directTotal = 0;
  // Engine and direct frames alternate within each iteration, so a change in the machine's speed
  // during the run falls on both totals alike.
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    d->stepFrame(1.0 / 60);
    const auto t1 = std::chrono::steady_clock::now();
    s.direct->frame();
    const auto t2 = std::chrono::steady_clock::now();
    const double e = std::chrono::duration<double>(t1 - t0).count();
    engineTotal += e;
    directTotal += std::chrono::duration<double>(t2 - t1).count();
    // Only the engine's share is reported as the benchmark's time; this is why the registrations
    // below ask for manual time. The direct frame shows up in the counters alone.
    state.SetIterationTime(e);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = 1000.0 * engineTotal / n;
  state.counters["direct_ms"] = 1000.0 * directTotal / n;
  state.counters["ratio"] = directTotal > 0 ? engineTotal / directTotal : 0;
  state.counters["nodes"] = static_cast<double>(d->nodeCount());
}

void BM_PlayFrame(benchmark::State& state) { frameBench(state, Which::Play); }
void BM_LevelsFrame(benchmark::State& state) { frameBench(state, Which::Levels); }
BENCHMARK(BM_PlayFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelsFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Fixed frame counts for instruction counting ---------------------------------------------------------

extern "C" __attribute__((noinline)) void bench_play_engine_frames(int n) {
  // C linkage and noinline keep this loop a function of its own under a plain name, so a profiler
  // can pick it out. The four loops stay separate so that each scene and side gets its own figure.
  for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(1.0 / 60);
}
extern "C" __attribute__((noinline)) void bench_play_direct_frames(const Direct* d, int n) {
  for (int i = 0; i < n; ++i) d->frame();
}
extern "C" __attribute__((noinline)) void bench_levels_engine_frames(int n) {
  for (int i = 0; i < n; ++i) Director::getInstance()->stepFrame(1.0 / 60);
}
extern "C" __attribute__((noinline)) void bench_levels_direct_frames(const Direct* d, int n) {
  for (int i = 0; i < n; ++i) d->frame();
}

double seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Needs n > 0, which main() checks, because the totals are divided by it. setup() is called
// outside the four counted functions, so building scenes and comparing pixels stay out of the
// figures.
int fixedFrames(int n) {
  {
    Setup& s = setup(Which::Play);
    const double e = seconds([&] { bench_play_engine_frames(n); });
    const double d = seconds([&] { bench_play_direct_frames(s.direct.get(), n); });
    std::printf("play:   %d frames  engine %.3f ms/frame  direct %.3f ms/frame  ratio %.2f\n", n, 1000 * e / n,
                1000 * d / n, e / d);
  }
  {
    Setup& s = setup(Which::Levels);
    const double e = seconds([&] { bench_levels_engine_frames(n); });
    const double d = seconds([&] { bench_levels_direct_frames(s.direct.get(), n); });
    std::printf("levels: %d frames  engine %.3f ms/frame  direct %.3f ms/frame  ratio %.2f\n", n, 1000 * e / n,
                1000 * d / n, e / d);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 0;
  // Read first, so a --frames argument overrides it. Text that is not a number gives 0, which
  // selects Google Benchmark.
  if (const char* env = std::getenv("BENCH_RENDER_FRAMES")) frames = std::atoi(env);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    // The option and its value are both taken out of the list. A trailing --frames without a value
    // stays in and reaches Google Benchmark's argument check.
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
      continue;
    }
    rest.push_back(argv[i]);
  }
  int code = 0;
  if (frames > 0) {
    code = fixedFrames(frames);
  } else {
    int n = static_cast<int>(rest.size());
    // Removes the flags it knows and lowers n, so whatever remains after the program name is
    // unrecognized.
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  // Direct textures first, while their renderer still exists; then the engine.
  for (Setup* s : {&g_play, &g_levels}) {
    s->direct.reset();
    // Null when the scene was never set up, for instance when a benchmark filter left it out.
    if (s->scene) s->scene->release();
  }
  // Done explicitly, after everything that uses its renderer, instead of being left to static
  // destruction at exit.
  g_engine.reset();
  return code;
}
