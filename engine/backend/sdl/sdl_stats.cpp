/*
 * Averages frame rate and work time over windows of at least half a second, formats them with the
 * node count as three lines of text, and paints that text in a corner of the render target. The
 * two halves meet only in the text: frame() rewrites it when a window closes, and draw() compares
 * it with the text its texture was made from, rebuilding the texture only when they differ.
 * Because the texture belongs to one renderer, drawing with another one drops it first.
 */
#include "engine/backend/sdl/sdl_stats.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {
constexpr int kGlyphW = 5, kGlyphH = 7, kAdvance = 6, kLineH = 9;

// One 5 × 7 bitmap per character of SdlStats::kGlyphs, rows top down.
constexpr const char* kFont[][kGlyphH] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},  // 0
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},  // 1
    {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"},  // 2
    {"####.", "....#", "....#", ".###.", "....#", "....#", "####."},  // 3
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},  // 4
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},  // 5
    {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."},  // 6
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},  // 7
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},  // 8
    {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."},  // 9
    {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."},  // .
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."},  // F
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"},  // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"},  // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},  // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {".....", ".....", ".....", ".....", ".....", ".....", "....."},  // space
};
static_assert(sizeof(kFont) / sizeof(kFont[0]) == 20);
}  // namespace

SdlStats::~SdlStats() { release(); }

// Safe to repeat, as the pointers are cleared; drawn_ is kept, but the missing texture alone makes
// the next draw() build a new one.
void SdlStats::release() {
  if (tex_) SDL_DestroyTexture(tex_);
  tex_ = nullptr;
  owner_ = nullptr;
}

bool SdlStats::frame(double now, double workSeconds, std::size_t nodes) {
  // A negative start means no window is open yet. The first call only opens one, so its work time
  // is not counted.
  if (windowStart_ < 0) {
    windowStart_ = now;  // frames are counted from here on
    return false;
  }
  ++framesInWindow_;
  workInWindow_ += workSeconds;
  const double span = now - windowStart_;
  if (span < 0.5) return false;
  const std::string before = text_;
  // With 31 frames over 0.5 s and 0.031 s of work in all, this gives 62.0 FPS and 1.00 MS. The
  // node count is not averaged: it is that of the frame closing the window.
  text_ = strformat("%.1f FPS\n%.2f MS\n%zu NODES", framesInWindow_ / span, 1000.0 * workInWindow_ / framesInWindow_,
                    nodes);
  windowStart_ = now;
  framesInWindow_ = 0;
  workInWindow_ = 0;
  return text_ != before;
}

void SdlStats::draw(SDL_Renderer* r, int scale) {
  if (owner_ != r) release();
  if (!tex_ || drawn_ != text_) {
    if (tex_) SDL_DestroyTexture(tex_);
    tex_ = nullptr;
    std::vector<std::string> lines(1);
    for (char c : text_) {
      if (c == '\n')
        lines.emplace_back();
      else
        lines.back() += c;
    }
    std::size_t cols = 0;
    for (const auto& l : lines) cols = std::max(cols, l.size());
    // Glyphs start 2 pixels in: nine characters give 9 * 6 + 3 = 57 columns, the last glyph ending
    // before column 55, which leaves 2 pixels on the right too.
    texW_ = static_cast<int>(cols) * kAdvance + 3;
    texH_ = static_cast<int>(lines.size()) * kLineH + 2;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, texW_, texH_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 160));
    const Uint32 ink = SDL_MapRGBA(s->format, 255, 255, 255, 255);
    for (std::size_t li = 0; li < lines.size(); ++li) {
      for (std::size_t ci = 0; ci < lines[li].size(); ++ci) {
        const char* at = std::strchr(kGlyphs, lines[li][ci]);
        // strchr also finds the terminator when asked for a zero character, and that index would
        // lie past the last row of kFont.
        if (!at || *at == '\0') continue;
        const auto& g = kFont[at - kGlyphs];
        for (int y = 0; y < kGlyphH; ++y) {
          for (int x = 0; x < kGlyphW; ++x) {
            if (g[y][x] != '#') continue;
            SDL_Rect px{2 + static_cast<int>(ci) * kAdvance + x, 2 + static_cast<int>(li) * kLineH + y, 1, 1};
            SDL_FillRect(s, &px, ink);
          }
        }
      }
    }
    tex_ = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    if (!tex_) return;
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_BLEND);
    owner_ = r;
    drawn_ = text_;
  }
  int w = 0, h = 0;
  if (SDL_Texture* t = SDL_GetRenderTarget(r))
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  else
    SDL_GetRendererOutputSize(r, &w, &h);
  // A clip left by earlier drawing could cut the figures off; it is not put back afterwards.
  SDL_RenderSetClipRect(r, nullptr);
  // Target y runs down, so three lines (29 pixels) at scale 2 start at 720 - 58 = 662 on a 720
  // pixel target.
  const SDL_Rect dst{0, h - texH_ * scale, texW_ * scale, texH_ * scale};
  SDL_RenderCopy(r, tex_, nullptr, &dst);
}

}  // namespace eng
