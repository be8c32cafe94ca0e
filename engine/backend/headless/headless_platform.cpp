#include "engine/backend/headless/headless_platform.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/asset_reader.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/renderer.h"
#include "engine/core/screenshot.h"
#include "engine/core/view.h"
#include "engine/services/asset_locator.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/key_value_store.h"
#include "engine/services/sqlite_store.h"
#include "engine/services/random.h"
#include "engine/services/recording_audio.h"
#include "engine/services/services.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
std::string makeTempDir() {
  std::string tmpl = (fs::temp_directory_path() / "marblesort-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return fs::temp_directory_path().string();
  return tmpl;
}

}  // namespace

struct HeadlessPlatform::Impl {
  HeadlessOptions options;
  std::string tempDir;  // removed at the end when we made it
  std::string storePath;
  std::vector<std::string> log;
  LogSink previousSink;
  AssetLocator assets;
  bool assetsFound = false;
  RecordingAudio audio;
  std::unique_ptr<KeyValueStore> store;
  std::string storeError;
  std::unique_ptr<RecordingDevice> device;
  HostBridge host;
  std::unique_ptr<GraphicsDevice> graphics;

  explicit Impl(HeadlessOptions o) : options(std::move(o)), assets(options.assetsDir) {}
};

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  Impl& m = *impl_;
  const bool echo = m.options.echoLog || std::getenv("MARBLESORT_LOG") != nullptr;
  m.previousSink = setLogSink([this, echo](std::string_view line) {
    impl_->log.emplace_back(line);
    if (echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  });
  if (m.options.storePath.empty() || m.options.writableDir.empty()) m.tempDir = makeTempDir();
  m.storePath = m.options.storePath.empty() ? m.tempDir + "/store.sqlite" : m.options.storePath;
  const std::string writable = m.options.writableDir.empty() ? m.tempDir : m.options.writableDir;
  StoreOpening opened = openSqliteStore(m.storePath);
  m.store = std::move(opened.store);
  m.storeError = std::move(opened.error);
  m.device = std::make_unique<RecordingDevice>(writable);
  m.assetsFound = m.assets.findRoot("MONTSERRAT-SEMIBOLD.TTF").has_value();
  if (m.options.seed) random().seed(*m.options.seed);

  Services& s = services();
  s.setAudio(&m.audio);
  s.setStore(m.store.get());
  s.setDevice(m.device.get());
  s.setHost(&m.host);
  s.setAssets(&m.assets);

  setAssetReader([this](const std::string& name) { return readFileBytes(impl_->assets.path(name)); });
  Application::setUrlOpener([this](const std::string& url) { impl_->device->openUrl(url); });

  const Size frame = m.options.windowSize;
  View::setFactory([frame](const std::string&) { return std::make_unique<View>(frame); });

  m.graphics = makeOffscreenGraphics(frame, m.assets);
  Director* d = Director::getInstance();
  d->setGraphics(m.graphics.get());
  d->setDrawEnabled(m.options.drawFrames);
  setScreenshotter([this](const std::string& path) { return screenshot(path); });
}

HeadlessPlatform::~HeadlessPlatform() {
  Director::reset();
  setScreenshotter(nullptr);
  setAssetReader(nullptr);
  Application::setUrlOpener(nullptr);
  View::setFactory(nullptr);
  services().clear();
  impl_->graphics.reset();
  impl_->store.reset();
  setLogSink(std::move(impl_->previousSink));
  if (!impl_->tempDir.empty()) {
    std::error_code ec;
    fs::remove_all(impl_->tempDir, ec);
  }
}

bool HeadlessPlatform::assetsFound() const { return impl_->assetsFound; }
std::vector<std::string> HeadlessPlatform::searchedFolders() const { return impl_->assets.searched(); }

bool HeadlessPlatform::launch(Application& app) {
  if (!impl_->store) return false;  // a refused store: the game must not run without its save file
  app_ = &app;
  app.initContextAttributes();
  return app.didFinishLaunching();
}

void HeadlessPlatform::step() { Director::getInstance()->mainLoop(kFrame); }

void HeadlessPlatform::advance(double seconds) {
  if (seconds <= 0) return;
  const auto frames = static_cast<long>(std::llround(std::ceil(seconds / kFrame - 1e-6)));
  for (long i = 0; i < std::max(1L, frames); ++i) step();
}

void HeadlessPlatform::advanceTo(double t) {
  while (Director::getInstance()->time() + 1e-9 < t) step();
}

double HeadlessPlatform::time() const { return Director::getInstance()->time(); }

Vec2 HeadlessPlatform::designToWindow(Vec2 design) const {
  View* v = Director::getInstance()->getOpenGLView();
  return v ? v->designToWindow(design) : design;
}

void HeadlessPlatform::queueTouch(EventDispatcher::TouchPhase phase, Vec2 windowPx) {
  Director* d = Director::getInstance();
  View* v = d->getOpenGLView();
  const Vec2 inView = v ? v->windowToView(windowPx) : windowPx;
  if (overlayTouch && overlayTouch(phase, d->convertToGL(inView))) return;
  d->getEventDispatcher().queueTouch(phase, inView);
}

void HeadlessPlatform::press(Vec2 p) { queueTouch(EventDispatcher::TouchPhase::Began, p); }
void HeadlessPlatform::move(Vec2 p) { queueTouch(EventDispatcher::TouchPhase::Moved, p); }
void HeadlessPlatform::release(Vec2 p) { queueTouch(EventDispatcher::TouchPhase::Ended, p); }

void HeadlessPlatform::tap(Vec2 p) {
  press(p);
  release(p);
}

void HeadlessPlatform::drag(Vec2 from, Vec2 to, double seconds) {
  press(from);
  const long frames = std::max(1L, static_cast<long>(std::lround(seconds / kFrame)));
  for (long i = 1; i <= frames; ++i) {
    step();
    const float t = static_cast<float>(i) / static_cast<float>(frames);
    move(from + (to - from) * t);
  }
  release(to);
}

void HeadlessPlatform::keyRelease(int keyCode) { Director::getInstance()->getEventDispatcher().queueKeyReleased(keyCode); }

void HeadlessPlatform::enterBackground() {
  if (app_) app_->didEnterBackground();
}

void HeadlessPlatform::enterForeground() {
  if (app_) app_->willEnterForeground();
}

RecordingAudio& HeadlessPlatform::audio() { return impl_->audio; }
RecordingDevice& HeadlessPlatform::device() { return *impl_->device; }
HostBridge& HeadlessPlatform::host() { return impl_->host; }
KeyValueStore& HeadlessPlatform::store() { return *impl_->store; }
AssetLocator& HeadlessPlatform::assets() { return impl_->assets; }
GraphicsDevice& HeadlessPlatform::graphics() { return *impl_->graphics; }
const std::string& HeadlessPlatform::storePath() const { return impl_->storePath; }
const std::string& HeadlessPlatform::storeError() const { return impl_->storeError; }
const std::vector<std::string>& HeadlessPlatform::logLines() const { return impl_->log; }

bool HeadlessPlatform::screenshot(const std::string& path) {
  if (!impl_->graphics) return false;
  Director::getInstance()->drawScene();
  return saveOffscreenPng(*impl_->graphics, path);
}

}  // namespace eng
