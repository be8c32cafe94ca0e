/*
 * Exercises the desktop handlers behind the activity class's host methods, either through ObjClass
 * or by calling the host bridge directly, and checks what they leave behind: copied files, URLs
 * recorded by the device, log lines and prompt counts. The fixture points XDG_PICTURES_DIR into
 * its temporary directory, so saves land there. The helper tests at the end need no fixture; those
 * that change the environment do it through ScopedEnv.
 */
#include "platform/desktop/desktop_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/obj_class.h"
#include "platform_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kStringArg = "(Ljava/lang/String;)V";

// A file that cannot be opened reads as an empty string, so comparing with expected content also
// fails when the file is missing.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets an environment variable for the scope of a test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Not copied: the name must outlive this object, as the literals passed here do.
  const char* name_;
  std::optional<std::string> old_;
};

class DesktopHostTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    pictures = dir / "home" / "My Pictures";  // not there yet: the save creates it
    // Must follow the base SetUp, which creates the directory this path is built from.
    env.emplace("XDG_PICTURES_DIR", pictures.c_str());
    registerDesktopHost(host, AppActivityClassName,
                        {[this](std::function<void(bool)> reply) {
                           ++asked;
                           // The reply is kept, not called, so a test can look at the state
                           // between question and answer.
                           pending = std::move(reply);
                         },
                         [this] { ++quits; }});
    writable = device->writablePath();
    std::ofstream(fs::path(writable) / "ScreenShot.png", std::ios::binary) << "PNG\x01\x02";
  }
  void TearDown() override {
    env.reset();
    PlatformFixture::TearDown();
  }
  // True means a handler took the call, not that it succeeded: a missing image also gives true.
  bool call(const char* method, const std::string& arg) {
    return host.call(AppActivityClassName, method, kStringArg, {arg});
  }

  fs::path pictures;
  std::string writable;
  std::optional<ScopedEnv> env;
  int asked = 0;
  int quits = 0;
  std::function<void(bool)> pending;  // the prompt's answer, given when the test says so
};

TEST_F(DesktopHostTest, ExitPromptQuitsOnlyOnYes) {
  ObjClass::exitGame();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(quits, 0) << "nothing quits before the player answers";
  pending(false);
  EXPECT_EQ(quits, 0);
  ObjClass::exitGame();
  EXPECT_EQ(asked, 2);
  pending(true);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(host.missed().empty());
}

TEST_F(DesktopHostTest, SaveCopiesTheScreenshotIntoThePicturesFolderWithoutOverwriting) {
  ObjClass::SaveMyPhoto();
  EXPECT_EQ(readFile(pictures / "ScreenShot.png"), "PNG\x01\x02");
  std::ofstream(fs::path(writable) / "ScreenShot.png", std::ios::binary) << "second";
  ObjClass::SaveMyPhoto();
  EXPECT_EQ(readFile(pictures / "ScreenShot.png"), "PNG\x01\x02");
  // The name was taken, so the second copy gets a number before its extension.
  EXPECT_EQ(readFile(pictures / "ScreenShot (2).png"), "second");
  // A missing source: a log line, nothing copied.
  EXPECT_TRUE(call("SaveImageAndroidJNI", "Missing.png"));
  EXPECT_FALSE(fs::exists(pictures / "Missing.png"));
}

TEST_F(DesktopHostTest, ImageMethodsRefuseAnythingButAFileName) {
  // A file beside the writable directory that a path could reach.
  std::ofstream(fs::path(writable) / ".." / "x", std::ios::binary) << "secret";
  // An absolute name matters because fs::path's / operator drops the left side when the right one
  // is absolute.
  for (const char* name : {"../x", "..", "", "/etc/hostname", "sub/ScreenShot.png", "a\\b.png"}) {
    SCOPED_TRACE(name);
    logs.clear();
    call("SaveImageAndroidJNI", name);
    call("ShareImageAndroidJNI", name);
    // One line from each of the two calls, counted afresh for every name.
    EXPECT_EQ(logs.size(), 2u);
  }
  // A refused name must not even create the folder.
  EXPECT_FALSE(fs::exists(pictures));
  EXPECT_TRUE(device->urls().empty());
}

TEST_F(DesktopHostTest, ShareOpensTheFileWithTheDesktopViewer) {
  ObjClass::ShareMyImage();
  ASSERT_EQ(device->urls().size(), 1u);
  EXPECT_EQ(device->urls()[0], fileUrl(fs::absolute(fs::path(writable) / "ScreenShot.png")));
  EXPECT_TRUE(call("ShareImageAndroidJNI", "Missing.png"));
  EXPECT_EQ(device->urls().size(), 1u);
}

TEST(DesktopHostHelpers, FileUrlsArePercentEncoded) {
  EXPECT_EQ(fileUrl("/tmp/a b/Shot #1%.png"), "file:///tmp/a%20b/Shot%20%231%25.png");
  // A two-byte UTF-8 character: each byte is encoded separately.
  EXPECT_EQ(fileUrl("/home/\xC3\xA9/x.png"), "file:///home/%C3%A9/x.png");
}

TEST(DesktopHostHelpers, PicturesFolderFallsBackToHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv xdg("XDG_PICTURES_DIR", "/data/pics");
    EXPECT_EQ(picturesDirectory(), fs::path("/data/pics"));
  }
  // The cast gives both list elements one type; unset and empty must behave alike.
  for (const char* xdg : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv unset("XDG_PICTURES_DIR", xdg);
    EXPECT_EQ(picturesDirectory(), fs::path("/home/player/Pictures"));
  }
  ScopedEnv noXdg("XDG_PICTURES_DIR", nullptr);
  // Destroyed before the outer HOME guard, so the original value comes back last.
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_TRUE(picturesDirectory().empty());
}

TEST(DesktopHostHelpers, PlainFileNames) {
  EXPECT_TRUE(isPlainFileName("ScreenShot.png"));
  EXPECT_TRUE(isPlainFileName(".hidden"));
  EXPECT_FALSE(isPlainFileName("a..b"));
  // The explicit length keeps the embedded NUL; a bare literal would end at "a".
  EXPECT_FALSE(isPlainFileName(std::string_view("a\0b", 3)));
}

}  // namespace
