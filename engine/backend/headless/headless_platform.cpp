/*
 * Wires the engine's global hooks to one object so that a game can run without a window. The
 * constructor installs the log sink, the services, the view factory, the graphics device and the
 * screenshot callback; the destructor takes them out again. In between, input calls only hand over
 * events, and time moves when step() has the Director run one fixed frame. Several hooks capture
 * this, so none of them may outlive the object.
 */
#include "engine/backend/headless/headless_platform.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/backend/headless/offscreen_graphics.h"
#include "engine/backend/null/null_graphics.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/recent_record.h"
#include "engine/core/renderer.h"
#include "engine/core/screenshot.h"
#include "engine/core/view.h"
#include "engine/platform/platform_services.h"
#include "engine/services/random.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
std::string makeTempDir() {
  // mkdtemp replaces the six X's in the string's own buffer, so they must stay at the end of the
  // name.
  std::string tmpl = (fs::temp_directory_path() / "marblesort-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return fs::temp_directory_path().string();
  return tmpl;
}
}  // namespace

struct HeadlessPlatform::Impl {
  HeadlessOptions options;
  RecentRecord<std::string> log;
  LogSink previousSink;
  std::string tempDir;  // removed at the end when we made it
  std::string storePath;
  // Must stay below options: members are built in declaration order, and the services are built
  // from the options already moved into place.
  PlatformServices services;
  std::unique_ptr<GraphicsDevice> graphics;
  bool drawable = false;  // graphics can make screenshots

  explicit Impl(HeadlessOptions o) : options(std::move(o)), services(options.assetsDir, options.assetMarker) {}
};

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  Impl& m = *impl_;
  const bool echo = m.options.echoLog || std::getenv("MARBLESORT_LOG") != nullptr;
  // Installed first, so that lines logged while the rest is set up are kept too.
  m.previousSink = setLogSink([this, echo](std::string_view line) {
    impl_->log.push(std::string(line));
    if (echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  // One folder serves both defaults; a path that was given is used as it is.
  if (m.options.storePath.empty() || m.options.writableDir.empty()) m.tempDir = makeTempDir();
  m.storePath = m.options.storePath.empty() ? m.tempDir + "/store.sqlite" : m.options.storePath;
  PlatformServices::Outputs outputs;
  outputs.writableDir = m.options.writableDir.empty() ? m.tempDir : m.options.writableDir;
  // A refused store path is reported by start(); nothing is installed then.
  (void)m.services.install(m.storePath, outputs);
  if (m.options.seed) random().seed(*m.options.seed);

  const Size frame = m.options.windowSize;
  // The launch makes the view through this; the input maps through the view that was made.
  View::setFactory([this, frame](const std::string&) {
    // The caller gets ownership of the view, while setView receives a plain pointer to it.
    auto view = std::make_unique<View>(frame);
    setView(view.get());
    return view;
  });

  if (!m.options.nullGraphics) m.graphics = makeOffscreenGraphics(frame, m.services.assets());
  // Has to be read before the null device is filled in below, or screenshot() would take that
  // device for one that can draw.
  m.drawable = m.graphics != nullptr;
  if (!m.graphics) m.graphics = std::make_unique<NullGraphics>();
  Director* d = Director::getInstance();
  d->setGraphics(m.graphics.get());
  d->setDrawEnabled(m.options.drawFrames);
  setScreenshotter([this](const std::string& path) { return screenshot(path); });
}

HeadlessPlatform::~HeadlessPlatform() {
  // Order matters: the view pointer is dropped first, and the Director is reset before the device
  // it was given is destroyed. The log sink goes back last of the hooks, so lines logged during
  // the teardown still reach the log.
  setView(nullptr);
  Director::reset();
  setScreenshotter(nullptr);
  View::setFactory(nullptr);
  impl_->services.uninstall();
  impl_->graphics.reset();
  setLogSink(std::move(impl_->previousSink));
  if (!impl_->tempDir.empty()) {
    std::error_code ec;
    fs::remove_all(impl_->tempDir, ec);
  }
}

bool HeadlessPlatform::assetsFound() const { return impl_->services.assetsFound(); }
std::vector<std::string> HeadlessPlatform::searchedFolders() const { return impl_->services.searchedFolders(); }

bool HeadlessPlatform::start(std::string* error) {
  if (!storeRefused()) return true;
  if (error) *error = impl_->services.storeRefusal();
  return false;
}

bool HeadlessPlatform::storeRefused() const { return !impl_->services.storeRefusal().empty(); }

bool HeadlessPlatform::runFrame(const StepHook& beforeStep) {
  // A hook that returns false ends the run before this frame's step; an empty hook means the step
  // simply runs.
  if (beforeStep && !beforeStep(time())) return false;
  step();
  return true;
}

void HeadlessPlatform::step() { Director::getInstance()->stepFrame(kFrame); }

void HeadlessPlatform::advance(double seconds) {
  if (seconds <= 0) return;
  // Rounds up to whole frames: 0.51 s is 30.6 frames and gives 31. The small subtraction keeps 0.5
  // s at 30 when the division lands just above it.
  const auto frames = static_cast<long>(std::llround(std::ceil(seconds / kFrame - 1e-6)));
  for (long i = 0; i < std::max(1L, frames); ++i) step();
}

// The tolerance prevents an extra frame when rounding leaves the clock a hair short of t. A time
// already reached runs no frame.
void HeadlessPlatform::advanceTo(double t) {
  while (Director::getInstance()->time() + 1e-9 < t) step();
}

// Runs no frame itself, so the caller has to step before the game sees the tap.
void HeadlessPlatform::tap(Vec2 p) {
  press(p);
  release(p);
}

void HeadlessPlatform::drag(Vec2 from, Vec2 to, double seconds) {
  press(from);
  // 0.1 s gives 6 frames, with moves at 1/6, 2/6 and so on to 6/6 of the way; zero seconds still
  // gives one.
  const long frames = std::max(1L, static_cast<long>(std::lround(seconds / kFrame)));
  for (long i = 1; i <= frames; ++i) {
    // Stepping before each move lets the press arrive in a frame of its own. The last move and the
    // release wait for the first step after drag() returns.
    step();
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    move(from + (to - from) * t);
  }
  release(to);
}

RecordingAudio& HeadlessPlatform::audio() { return impl_->services.audio(); }
RecordingDevice& HeadlessPlatform::device() { return impl_->services.device(); }
HostBridge& HeadlessPlatform::host() { return impl_->services.host(); }
KeyValueStore& HeadlessPlatform::store() { return impl_->services.store(); }
AssetLocator& HeadlessPlatform::assets() { return impl_->services.assets(); }
GraphicsDevice& HeadlessPlatform::graphics() { return *impl_->graphics; }
const std::string& HeadlessPlatform::storePath() const { return impl_->storePath; }
const std::vector<std::string>& HeadlessPlatform::logLines() const { return impl_->log.recent(); }

bool HeadlessPlatform::screenshot(const std::string& path) {
  if (!impl_->drawable) return false;
  // Drawn here because with drawFrames off the device does not hold the current scene.
  Director::getInstance()->drawScene();
  return saveOffscreenPng(*impl_->graphics, path);
}

}  // namespace eng
