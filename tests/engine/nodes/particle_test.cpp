/*
 * Tests the parser of particle descriptions by itself, then particle systems running in a scene.
 * The parser tests hand XML text straight to parseParticleConfig. The scene tests get the same
 * kSpark text through an asset reader that answers to "spark.plist", then step frames and look at
 * the live particles, the recorded draws or the log. The frame counts they use follow from the
 * numbers in kSpark, at 1/60 s a frame. The asset reader is a global setting, so the fixture
 * installs it for each test and clears it afterwards.
 */
#include "engine/core/asset_reader.h"
#include "engine/core/log.h"
#include "engine/nodes/particle_config.h"
#include "engine/nodes/particle_system.h"
#include "nodes_fixture.h"

namespace nodes_test {
namespace {

using eng::ParticleConfig;

// The tests below lean on these numbers: 0.5 s of emission is 30 frames, 120 a second for that
// long makes 60 particles, which is also the maximum, and lives run from 0.4 s to 0.8 s, or 24 to
// 48 frames. Changing one means working out the frame counts again.
constexpr const char* kSpark = R"(<?xml version="1.0"?>
<particles version="1">
  <texture>particle_spark.png</texture>
  <maxParticles>60</maxParticles>
  <duration>0.5</duration>
  <emissionRate>120</emissionRate>
  <life value="0.6" variance="0.2"/>
  <speed value="80" variance="30"/>
  <angle value="90" variance="20"/>
  <gravity x="0" y="-40"/>
  <sourceVariance x="20" y="10"/>
  <startSize value="24" variance="8"/>
  <endSize value="4" variance="2"/>
  <startSpin value="0" variance="0"/>
  <endSpin value="0" variance="0"/>
  <startColor r="1" g="1" b="0.8" a="1"/>
  <startColorVariance r="0" g="0" b="0.2" a="0"/>
  <endColor r="1" g="0.6" b="0.2" a="0"/>
  <endColorVariance r="0" g="0" b="0" a="0"/>
  <blend>additive</blend>
</particles>)";

TEST(ParticleConfigTest, ReadsEveryField) {
  std::string error;
  const auto c = eng::parseParticleConfig(kSpark, &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->texture, "particle_spark.png");
  EXPECT_EQ(c->maxParticles, 60);
  EXPECT_FLOAT_EQ(c->duration, 0.5f);
  EXPECT_FLOAT_EQ(c->emissionRate, 120);
  EXPECT_EQ(c->life, (ParticleConfig::Range{0.6f, 0.2f}));
  EXPECT_EQ(c->speed, (ParticleConfig::Range{80, 30}));
  EXPECT_EQ(c->angle, (ParticleConfig::Range{90, 20}));
  EXPECT_EQ(c->gravity, (eng::Vec2{0, -40}));
  EXPECT_EQ(c->sourceVariance, (eng::Vec2{20, 10}));
  EXPECT_EQ(c->startSize, (ParticleConfig::Range{24, 8}));
  EXPECT_EQ(c->endSize, (ParticleConfig::Range{4, 2}));
  EXPECT_FLOAT_EQ(c->startColor.b, 0.8f);
  EXPECT_FLOAT_EQ(c->startColorVariance.b, 0.2f);
  EXPECT_FLOAT_EQ(c->endColor.g, 0.6f);
  EXPECT_FLOAT_EQ(c->endColor.a, 0.f);
  EXPECT_EQ(c->blend, eng::BlendMode::Additive);
}

// Only a texture, a maximum and a few partial elements are given. A range without a variance gets
// 0, and a colour with one channel gets 1 for the others.
TEST(ParticleConfigTest, MissingOptionalFieldsTakeDefaults) {
  std::string error;
  const auto c = eng::parseParticleConfig(
      R"(<particles><texture>dot.png</texture><maxParticles>40</maxParticles>
         <life value="2"/><startSize value="10" variance="3"/><startColor r="0.5"/>
         <blend>alpha</blend></particles>)",
      &error);
  ASSERT_TRUE(c) << error;
  EXPECT_LT(c->duration, 0.f) << "emits forever";
  EXPECT_FLOAT_EQ(c->emissionRate, 20) << "40 particles spread over one 2 s life";
  EXPECT_EQ(c->life, (ParticleConfig::Range{2, 0}));
  EXPECT_EQ(c->endSize, c->startSize) << "no end size: keeps its size";
  EXPECT_FLOAT_EQ(c->startColor.r, 0.5f);
  EXPECT_FLOAT_EQ(c->startColor.g, 1.f);
  EXPECT_FLOAT_EQ(c->endColor.r, 0.5f) << "no end colour: keeps its colour";
  EXPECT_EQ(c->angle.value, 90.f);
  EXPECT_EQ(c->gravity, (eng::Vec2{0, 0}));
  EXPECT_EQ(c->blend, eng::BlendMode::Alpha);
}

// Each text is tried twice in one file, as the duration element and as the speed attribute, so the
// two ways of reading a number cannot drift apart.
TEST(ParticleConfigTest, ReadsNumbersInEverySpellingTheFilesWereReadWith) {
  // Element text and attributes alike: leading blanks, either sign, exponents, hexadecimal, and a unit or
  // anything else after the number is ignored.
  struct Case {
    const char* text;
    float value;
  };
  // Hexadecimal exponents are powers of two: 0x1p3 is 1 × 8, and -0x1.8p1 is -(1.5 × 2) = -3. A
  // number too small for a float, such as 1e-50, is read as 0, while one too large is an error in
  // the next test.
  const Case cases[] = {{"0.5", 0.5f}, {" 0.5", 0.5f},    {"\n\t3", 3}, {"+2", 2},        {"-3.25", -3.25f},
                        {"1e2", 100},  {"2.5E-1", 0.25f}, {"0x1p3", 8}, {"-0x1.8p1", -3}, {"2.5 s", 2.5f},
                        {"7.", 7},     {".5", 0.5f},      {"1e-50", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto config = eng::parseParticleConfig(
        std::string("<particles><texture>t.png</texture><maxParticles>10</maxParticles><duration>") + c.text +
            "</duration><speed value=\"" + c.text + "\"/></particles>",
        &error);
    ASSERT_TRUE(config) << error;
    EXPECT_FLOAT_EQ(config->duration, c.value);
    EXPECT_FLOAT_EQ(config->speed.value, c.value);
  }
}

TEST(ParticleConfigTest, RejectsMalformedFiles) {
  // Leaves the root element open; the cases built on it add one bad element and the closing tag,
  // so the rest of the file is not what gets them refused.
  const std::string head = "<particles><texture>t.png</texture><maxParticles>10</maxParticles>";
  struct Case {
    const char* name;
    std::string xml;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not XML", "this is not a particle file {"},
      {"unclosed", "<particles><texture>t.png</texture>"},
      {"wrong root", "<emitter><texture>t.png</texture><maxParticles>1</maxParticles></emitter>"},
      {"newer version", "<particles version=\"2\"><texture>t.png</texture><maxParticles>1</maxParticles></particles>"},
      {"no texture", "<particles><maxParticles>10</maxParticles></particles>"},
      {"no maxParticles", "<particles><texture>t.png</texture></particles>"},
      {"maxParticles not a number", "<particles><texture>t.png</texture><maxParticles>many</maxParticles></particles>"},
      {"negative maxParticles", "<particles><texture>t.png</texture><maxParticles>-3</maxParticles></particles>"},
      {"attribute not a number", head + "<speed value=\"fast\"/></particles>"},
      {"empty attribute", head + "<speed value=\"\"/></particles>"},
      {"two signs", head + "<duration>--1</duration></particles>"},
      {"sign without a number", head + "<duration>+</duration></particles>"},
      {"too large for a float", head + "<duration>1e50</duration></particles>"},
      {"range without value", head + "<speed variance=\"3\"/></particles>"},
      {"not finite", head + "<duration>nan</duration></particles>"},
      {"negative life", head + "<life value=\"-1\"/></particles>"},
      {"unknown blend", head + "<blend>screen</blend></particles>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(eng::parseParticleConfig(c.xml, &error));
    // A refusal has to come with a reason; the caller has nothing else to report.
    EXPECT_FALSE(error.empty());
  }
}

class ParticleTest : public NodesTest {
 protected:
  void SetUp() override {
    NodesTest::SetUp();
    gfx.images["particle_spark.png"] = {32, 32, false};
    // Three kinds of answer: a good description, one that breaks off in the middle, and no file at
    // all for other names.
    eng::setAssetReader([](const std::string& name) -> std::optional<std::string> {
      if (name == "spark.plist") return std::string(kSpark);
      if (name == "broken.plist") return std::string("<particles><texture>");
      return std::nullopt;
    });
  }
  void TearDown() override {
    // The reader outlives the test unless it is taken out here, and the next test would then be
    // served these files.
    eng::setAssetReader({});
    NodesTest::TearDown();
  }
};

TEST_F(ParticleTest, EmitsForItsDurationThenItsParticlesFinish) {
  auto* p = eng::ParticleSystem::create("spark.plist");
  ASSERT_TRUE(p->hasConfig());
  eng::RefPtr<eng::ParticleSystem> keep(p);  // not in the tree yet: the frame's end would free it
  frames(10);
  EXPECT_EQ(p->particleCount(), 0u) << "nothing happens before it enters the tree";
  scene->addChild(p);
  std::size_t peak = 0;
  // Sampled after every frame, because the largest count may be reached before the last one.
  for (int i = 0; i < 30; ++i) {  // the 0.5 s of emission
    frames();
    peak = std::max(peak, p->particleCount());
  }
  EXPECT_FALSE(p->isActive());
  // No particle lives less than 0.4 s, so by then about 120 × 0.4 = 48 are alive together. A bound
  // of 30 leaves room for rounding in the emission.
  EXPECT_GT(peak, 30u);
  EXPECT_LE(peak, 60u) << "never more than maxParticles";
  ASSERT_FALSE(gfx.recorder.draws.empty());
  EXPECT_EQ(gfx.recorder.draws[0].blend, eng::BlendMode::Additive);
  // 0.8 s is 48 frames; the one more covers rounding in the sums of 1/60.
  frames(49);  // the longest life is 0.8 s
  EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleTest, StopHaltsEmissionAndResetStartsOver) {
  auto* p = eng::ParticleSystem::create("spark.plist");
  scene->addChild(p);
  frames(10);
  // After 10 frames, a sixth of a second, no particle can have died yet, so the count depends on
  // the emission alone, and the same 10 frames after a reset must give it again.
  const std::size_t before = p->particleCount();
  ASSERT_GT(before, 0u);
  p->stopSystem();
  EXPECT_FALSE(p->isActive());
  frames();
  EXPECT_LE(p->particleCount(), before) << "no new particles once stopped";
  EXPECT_GT(p->particleCount(), 0u) << "the ones alive go on";
  // A full second, longer than the longest life of 0.8 s, so what was alive at the stop is gone.
  frames(60);
  EXPECT_EQ(p->particleCount(), 0u);

  p->resetSystem();
  EXPECT_TRUE(p->isActive());
  EXPECT_EQ(p->particleCount(), 0u);
  frames(10);
  EXPECT_EQ(p->particleCount(), before) << "a reset replays the start of the emission";
  // This second reset comes while the emission runs and particles are alive, unlike the first,
  // which started from a stopped and empty system.
  frames(5);
  p->resetSystem();
  EXPECT_EQ(p->particleCount(), 0u) << "reset clears the live particles";
  frames(30);
  EXPECT_FALSE(p->isActive()) << "the restarted emission ends after its duration again";
}

TEST_F(ParticleTest, ItsDrawBoundsHoldEveryLiveParticleWhoeverTurnsIt) {
  auto* p = eng::ParticleSystem::create("spark.plist");
  scene->addChild(p);
  EXPECT_EQ(p->drawBounds().size.width, 0.f) << "no particles: nothing to place, never culled";
  // The 30 frames of emission and 10 more, so the bounds are checked while the particles grow in
  // number and while they die off.
  for (int i = 0; i < 40; ++i) {
    frames();
    const eng::Rect b = p->drawBounds();
    for (const eng::ParticleSystem::Particle& q : p->particles()) {
      // The corners of the particle's square, turned by any angle, lie within half a diagonal.
      const float r = q.size * 0.7072f;
      // A box that holds the lower-left and upper-right corners holds the whole square. For a size
      // of 24, r is about 16.97; the factor is a touch above half the square root of 2, so
      // rounding cannot make the check too weak.
      EXPECT_TRUE(b.containsPoint({q.pos.x - r, q.pos.y - r}) && b.containsPoint({q.pos.x + r, q.pos.y + r}))
          << "frame " << i;
    }
  }
}

TEST_F(ParticleTest, TwoSystemsFromOneFileMoveAlike) {
  auto* a = eng::ParticleSystem::create("spark.plist");
  auto* b = eng::ParticleSystem::create("spark.plist");
  scene->addChild(a);
  scene->addChild(b);
  frames(20);
  // Must hold before the loop, which indexes both lists by the first one's count.
  ASSERT_EQ(a->particleCount(), b->particleCount());
  for (std::size_t i = 0; i < a->particleCount(); ++i) {
    // Compared exactly, although life, speed, angle and size all have a variance: both systems
    // have to draw the same variations in the same order.
    EXPECT_EQ(a->particles()[i].pos, b->particles()[i].pos);
    EXPECT_EQ(a->particles()[i].size, b->particles()[i].size);
  }
}

TEST_F(ParticleTest, AnotherAssetReaderIsAskedAgain) {
  // Descriptions are kept per asset reader: one that serves other files under the same names (another
  // asset folder, a test's own) must not get the old reader's description.
  auto* first = eng::ParticleSystem::create("spark.plist");
  std::string other = kSpark;
  // Replaces the 16 characters of the opening tag and its 60; the closing tag stays where it is.
  other.replace(other.find("<maxParticles>60"), 16, "<maxParticles>7");
  // The reader holds a reference to the local text, so it has to be replaced before this test
  // returns, as the last reader below does.
  eng::setAssetReader([&other](const std::string& name) -> std::optional<std::string> {
    if (name == "spark.plist") return other;
    return std::nullopt;
  });
  auto* second = eng::ParticleSystem::create("spark.plist");
  // The first system keeps the description it was made with, whatever reader is installed later.
  EXPECT_EQ(first->config().maxParticles, 60);
  EXPECT_EQ(second->config().maxParticles, 7);
  eng::setAssetReader([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  EXPECT_FALSE(eng::ParticleSystem::create("spark.plist")->hasConfig()) << "the file is gone with its reader";
}

TEST_F(ParticleTest, MissingOrBrokenFileGivesAnInertSystemAndOneLogLine) {
  for (const char* name : {"broken.plist", "absent.plist"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines;
    // The sink is in place only while the system is created, so the one line expected must come
    // from there. It writes into a local list and has to be taken out before that goes.
    eng::LogSink old = eng::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
    auto* p = eng::ParticleSystem::create(name);
    eng::setLogSink(std::move(old));
    // A failed load still gives a node, one that can be added, stepped and reset like any other.
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    frames(10);
    // A reset starts a working system again; without a description it must not.
    p->resetSystem();
    frames(10);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->particleCount(), 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(name), std::string::npos);
  }
}

}  // namespace
}  // namespace nodes_test
