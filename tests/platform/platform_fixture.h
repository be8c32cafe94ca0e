#pragma once
// A director with the game's 768 x 1024 view, the services a platform installs (recording audio and
// device, a host bridge, a store on a temporary file) and a capture of the engine log. Frames are
// 1/60 s of game time, as the game's loop steps them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/view.h"
#include "engine/services/device.h"
#include "engine/services/host_bridge.h"
#include "engine/services/key_value_store.h"
#include "engine/services/recording_audio.h"
#include "engine/services/services.h"
#include "engine/services/sqlite_store.h"
#include "platform/ad_service.h"
#include "platform/obj_class.h"
#include "shell/globals.h"

class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGlobals();
    std::string tmpl = (std::filesystem::temp_directory_path() / "platform_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    eng::Director* d = eng::Director::getInstance();
    d->setView(std::make_unique<eng::View>(eng::Size{768, 1024}));
    d->view()->setDesignSize(768, 1024, eng::FitPolicy::ExactFit);
    device = std::make_unique<eng::RecordingDevice>((dir / "writable").string());
    std::filesystem::create_directories(dir / "writable");
    store = eng::openSqliteStore((dir / "store.sqlite").string()).store;
    eng::services().setAudio(&audio);
    eng::services().setDevice(device.get());
    eng::services().setHost(&host);
    eng::services().setStore(store.get());
    eng::setLogSink([this](std::string_view line) { logs.emplace_back(line); });
  }

  void TearDown() override {
    ObjClass::releaseAll();
    AdService::install(nullptr);
    eng::Director::reset();
    eng::services().clear();
    eng::setLogSink({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  static void frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::getInstance()->stepFrame(1.0 / 60.0);
  }

  std::filesystem::path dir;
  eng::RecordingAudio audio;
  std::unique_ptr<eng::RecordingDevice> device;
  eng::HostBridge host;
  std::unique_ptr<eng::KeyValueStore> store;
  std::vector<std::string> logs;
};
