// A frame's draw list kept as the next one's "before": spans of it copied into the next list keep the
// clips they were cut by and the vertices they were drawn with wherever the draws before them differ,
// and a run so copied is known to be the same there, while a draw that moved is still found.
#include "engine/backend/sdl/draw_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/param_name.h"

using namespace eng;

namespace {

// Textures are only compared here, never drawn: any distinct address will do.
SDL_Texture* texture(std::uintptr_t n) {
  return reinterpret_cast<SDL_Texture*>(n * 64);  // NOLINT(performance-no-int-to-ptr): never dereferenced
}

constexpr SDL_Rect kScreen{0, 0, 100, 100};

DrawOp fill(SDL_Rect r, int clip) {
  DrawOp op{};
  op.kind = DrawOp::Kind::Fill;
  op.dst = op.touches = r;
  op.color = {10, 20, 30, 255};
  op.clip = clip;
  return op;
}

DrawOp copy(SDL_Rect r, std::uintptr_t tex, int clip) {
  DrawOp op{};
  op.kind = DrawOp::Kind::Copy;
  op.texture = texture(tex);
  op.src = {0, 0, r.w, r.h};
  op.dst = op.touches = r;
  op.color = {255, 255, 255, 255};
  op.blend = SDL_BLENDMODE_BLEND;
  op.clip = clip;
  return op;
}

// Two triangles over r, their corners offset by `shade` so that two quads never share their vertices.
DrawOp skewed(DrawList& l, SDL_Rect r, float shade, int clip) {
  DrawOp op{};
  op.kind = DrawOp::Kind::Skewed;
  op.texture = texture(9);
  op.color = {255, 255, 255, 255};
  op.touches = r;
  op.clip = clip;
  op.firstVertex = static_cast<int>(l.vertices().size());
  op.firstIndex = static_cast<int>(l.indices().size());
  const float x0 = static_cast<float>(r.x) + shade, y0 = static_cast<float>(r.y);
  const float x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h) - shade;
  for (const SDL_FPoint p : {SDL_FPoint{x0, y0}, SDL_FPoint{x1, y0}, SDL_FPoint{x0, y1}, SDL_FPoint{x1, y1}})
    l.vertices().push_back({p, op.color, {0, 0}});
  for (const int i : {0, 1, 3, 0, 3, 2}) l.indices().push_back(i);
  op.vertexCount = 4;
  op.indices = 6;
  return op;
}

// What comes before the span in a list, in the corner at the origin.
struct Before {
  int fills;
  bool clip;    // a clip of its own, with a fill under it
  bool skewed;  // a skewed quad (four vertices)
};

// Lays out `before`, then the span: a fill under the screen, a clip of its own with a copy and a skewed
// quad under it, all in the corner away from the origin. Returns the span's index.
int layOut(DrawList& l, const Before& before, int* screen) {
  if (before.clip) {
    const int c = l.addClip({2, 2, 10, 10});
    l.add(fill({2, 2, 10, 10}, c));
  }
  *screen = l.addClip(kScreen, true);
  for (int i = 0; i < before.fills; ++i) l.add(fill({i, 0, 5, 5}, *screen));
  if (before.skewed) l.add(skewed(l, {0, 10, 8, 8}, 1, *screen));
  const int span = l.openSpan(*screen, false);
  l.add(fill({50, 50, 20, 20}, *screen));
  const int own = l.addClip({55, 55, 30, 30});
  l.add(copy({60, 60, 10, 10}, 3, own));
  l.add(skewed(l, {60, 70, 12, 12}, 2, own));
  l.closeSpan(span, true);
  return span;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct RepeatCase {
  const char* name;
  Before then, now;
};

const RepeatCase kRepeatCases[] = {
    {"laid out the same before it", {1, false, false}, {1, false, false}},
    {"a clip more before it", {1, false, false}, {1, true, false}},
    {"a clip fewer before it", {1, true, false}, {1, false, false}},
    {"vertices fewer before it", {2, false, true}, {2, false, false}},
    {"vertices more and draws fewer before it", {3, false, false}, {0, false, true}},
};

class EachRepeat : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(EachRepeat, ACopiedSpanKeepsItsClipsVerticesAndOrderAndIsKnownTheSame) {
  DrawList then, now;
  then.clear(1);
  int thenScreen = 0, nowScreen = 0;
  const int span = layOut(then, GetParam().then, &thenScreen);
  now.clear(2);
  // `now`'s own draws before the span, as layOut puts them, then the span copied from `then`.
  const Before& b = GetParam().now;
  if (b.clip) {
    const int c = now.addClip({2, 2, 10, 10});
    now.add(fill({2, 2, 10, 10}, c));
  }
  nowScreen = now.addClip(kScreen, true);
  for (int i = 0; i < b.fills; ++i) now.add(fill({i, 0, 5, 5}, nowScreen));
  if (b.skewed) now.add(skewed(now, {0, 10, 8, 8}, 1, nowScreen));
  const std::size_t at = now.ops().size();
  now.repeat(then, {span}, nowScreen);

  const DrawList::Span& was = then.spans()[static_cast<std::size_t>(span)];
  ASSERT_EQ(now.spans().size(), 1u);
  const DrawList::Span& made = now.spans().front();
  ASSERT_EQ(made.endOp - made.firstOp, was.endOp - was.firstOp);
  EXPECT_EQ(static_cast<std::size_t>(made.firstOp), at);
  for (int k = 0; k < was.endOp - was.firstOp; ++k) {
    SCOPED_TRACE(k);
    const int from = was.firstOp + k, to = made.firstOp + k;
    const DrawOp& a = then.ops()[static_cast<std::size_t>(from)];
    const DrawOp& c = now.ops()[static_cast<std::size_t>(to)];
    EXPECT_EQ(c.kind, a.kind);
    EXPECT_EQ(c.texture, a.texture);
    EXPECT_TRUE(sameRect(c.touches, a.touches));
    EXPECT_TRUE(sameRect(now.clip(c.clip), then.clip(a.clip))) << "cut by another clip";
    EXPECT_EQ(now.unclipped(c.clip), then.unclipped(a.clip));
    ASSERT_EQ(c.vertexCount, a.vertexCount);
    for (int v = 0; v < a.vertexCount; ++v) {
      const int pv = c.firstVertex + v, qv = a.firstVertex + v;
      const SDL_Vertex& p = now.vertexData()[static_cast<std::size_t>(pv)];
      const SDL_Vertex& q = then.vertexData()[static_cast<std::size_t>(qv)];
      EXPECT_EQ(p.position.x, q.position.x) << "drawn with another quad's vertices";
      EXPECT_EQ(p.position.y, q.position.y);
    }
    for (int i = 0; i < a.indices; ++i)
      EXPECT_EQ(now.indexData()[static_cast<std::size_t>(c.firstIndex + i)],
                then.indexData()[static_cast<std::size_t>(a.firstIndex + i)]);
  }
  // Whatever differs before the span is found, and nothing of the span is.
  for (const SDL_Rect& r : now.changedAreas(then)) EXPECT_LT(r.x + r.w, 50) << "the copied span was taken for changed";
}

INSTANTIATE_TEST_SUITE_P(Repeats, EachRepeat, ::testing::ValuesIn(kRepeatCases), testsupport::ParamName());

TEST(DrawListRepeat, SpansThatFollowEachOtherAreCopiedAsOneAndEachKeepsItsPlace) {
  DrawList then, now;
  then.clear(1);
  const int screen = then.addClip(kScreen, true);
  std::vector<int> spans;
  for (int i = 0; i < 3; ++i) {
    spans.push_back(then.openSpan(screen, false));
    const int id = i + 1;
    then.add(copy({10 * i, 40, 8, 8}, static_cast<std::uintptr_t>(id), screen));
    then.closeSpan(spans.back(), true);
  }
  ASSERT_TRUE(DrawList::follows(then.spans()[0], then.spans()[1]));
  ASSERT_TRUE(DrawList::follows(then.spans()[1], then.spans()[2]));
  now.clear(2);
  const int nowScreen = now.addClip(kScreen, true);
  now.add(fill({0, 0, 5, 5}, nowScreen));  // something new first: everything after it moves up one
  now.repeat(then, spans, nowScreen);
  ASSERT_EQ(now.spans().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(now.spans()[i].firstOp, static_cast<int>(i) + 1);
    EXPECT_EQ(now.ops()[i + 1].texture, then.ops()[i].texture);
  }
  const std::vector<SDL_Rect> areas = now.changedAreas(then);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_TRUE(sameRect(areas.front(), {0, 0, 5, 5})) << "only the new draw differs";
}

TEST(DrawListRepeat, ADrawMovedOutOfACopiedRunIsStillFound) {
  DrawList then, now;
  then.clear(1);
  const int screen = then.addClip(kScreen, true);
  const int a = then.openSpan(screen, false);
  then.add(copy({10, 10, 8, 8}, 1, screen));
  then.closeSpan(a, true);
  then.add(copy({40, 40, 8, 8}, 2, screen));  // a ball, about to be lifted
  const int c = then.openSpan(screen, false);
  then.add(copy({70, 70, 8, 8}, 3, screen));
  then.closeSpan(c, true);
  now.clear(2);
  const int nowScreen = now.addClip(kScreen, true);
  now.repeat(then, {a}, nowScreen);
  now.repeat(then, {c}, nowScreen);
  now.add(copy({40, 36, 8, 8}, 2, nowScreen));  // lifted: over everything, a little higher
  const std::vector<SDL_Rect> areas = now.changedAreas(then);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_TRUE(sameRect(areas.front(), {40, 36, 8, 12})) << "the ball where it was and where it is";
}

}  // namespace
