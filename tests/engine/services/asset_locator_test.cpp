/*
 * Checks how a locator picks the assets folder and turns asset names into paths, using real
 * folders under a temporary root. A search walks an ordered candidate list, takes the first folder
 * that holds the marker file, and records the folders it looked at. Names resolve only against the
 * root that such a search found, so findRoot has to succeed before path gives anything but an
 * empty string. The fixture builds a fresh tree for each test and deletes it afterwards.
 */
#include "engine/services/asset_locator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
// The file whose presence makes a folder count as an assets folder; the tests write a stub under
// this name, since only its existence matters.
constexpr const char* kMarker = "MONTSERRAT-SEMIBOLD.TTF";

// A build tree: <root>/out/bin holds the executable, assets may sit at three levels plus an install dir.
class AssetLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/assets-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(bin());
  }
  void TearDown() override { fs::remove_all(root_); }
  [[nodiscard]] std::string bin() const { return (root_ / "out" / "bin").string(); }
  [[nodiscard]] std::string dir(const char* rel) const { return (root_ / rel).string(); }
  // Without the marker the folder exists but must be passed over, which tells a check for the
  // marker from a check for the folder alone.
  void makeAssets(const std::string& d, bool withMarker) const {
    fs::create_directories(d);
    if (withMarker) std::ofstream(fs::path(d) / kMarker) << "font";
  }

  fs::path root_;
};

TEST_F(AssetLocatorTest, SearchesBuildTreeThenInstallFolderForTheMarker) {
  const std::string install = dir("share/marblesort/assets");
  eng::AssetLocator locator({}, bin(), install);
  // Order matters: the executable's own folder first, then one and two levels up, then share
  // beside bin, and the install folder last.
  const std::vector<std::string> all = {dir("out/bin/assets"), dir("out/assets"), dir("assets"),
                                        dir("out/share/marblesort/assets"), install};
  EXPECT_EQ(locator.candidates(), all);

  EXPECT_EQ(locator.findRoot(kMarker), std::nullopt);
  EXPECT_EQ(locator.searched(), all);
  EXPECT_EQ(locator.path("tap button.mp3"), "");

  makeAssets(install, true);
  makeAssets(dir("assets"), true);
  makeAssets(dir("out/assets"), false);  // exists but is not an assets folder
  EXPECT_EQ(locator.findRoot(kMarker), dir("assets"));
  // The search stops at the hit: out/bin/assets is absent, out/assets lacks the marker and assets
  // matches, so three folders are recorded and the install folder is not reached although it has
  // the marker.
  EXPECT_EQ(locator.searched(), std::vector<std::string>(all.begin(), all.begin() + 3));

  makeAssets(dir("out/bin/assets"), true);
  // A new search starts from the top and does not keep the earlier answer, so the nearer folder
  // now wins.
  EXPECT_EQ(locator.findRoot(kMarker), dir("out/bin/assets"));
  EXPECT_EQ(locator.searched().size(), 1u);
}

// A build tree anywhere (here <root>/out, built from <root>/src): its programs find the source tree's
// assets after the folders around them; a copy outside the tree (an install) never looks there.
TEST_F(AssetLocatorTest, AProgramInItsBuildTreeFindsTheSourceAssetsAndACopyElsewhereDoesNot) {
  const std::string install = dir("prefix/share/marblesort/assets"), source = dir("src/assets");
  const eng::AssetLocator::BuildTree tree{dir("out"), source};
  makeAssets(source, true);
  makeAssets(install, true);
  fs::create_directories(dir("out/deep/er"));
  fs::create_directories(dir("outside/bin"));
  // The last row, out-of-it, begins with the same letters as the build folder out but is a sibling
  // of it, so a plain string prefix test would wrongly count it as inside the tree.
  const struct {
    std::string exe;
    std::string found;
  } cases[] = {{bin(), source},
               {dir("out"), source},
               {dir("out/deep/er"), source},
               {dir("outside/bin"), install},
               {dir("out-of-it"), install}};
  for (const auto& c : cases) {
    eng::AssetLocator locator({}, c.exe, install, tree);
    EXPECT_EQ(locator.findRoot(kMarker), c.found) << c.exe;
    EXPECT_EQ(locator.candidates().back(), install) << c.exe;
  }
}

TEST_F(AssetLocatorTest, ExplicitFolderIsTheOnlyOneSearched) {
  makeAssets(dir("out/bin/assets"), true);
  // The trailing slash is dropped, as the searched list below shows. The marker in out/bin/assets
  // must not be found, because an explicit folder replaces the whole candidate list.
  eng::AssetLocator elsewhere(dir("mine/"), bin(), dir("share"));
  EXPECT_EQ(elsewhere.findRoot(kMarker), std::nullopt);
  EXPECT_EQ(elsewhere.searched(), std::vector<std::string>{dir("mine")});
  makeAssets(dir("mine"), true);
  EXPECT_EQ(elsewhere.findRoot(kMarker), dir("mine"));
}

TEST_F(AssetLocatorTest, JoinsPlainNamesAndRefusesEscapes) {
  makeAssets(dir("assets"), true);
  eng::AssetLocator locator({}, bin(), "");
  ASSERT_TRUE(locator.findRoot(kMarker));
  const std::string base = dir("assets") + "/";
  // Two dots are refused only as a whole path component: fonts/a..b.ttf passes, while a/.. is
  // refused even though it would stay inside the root. Absolute and empty names also give an empty
  // string.
  const struct {
    const char* name;
    std::string expected;
  } names[] = {
      {"tap button.mp3", base + "tap button.mp3"},
      {"particle (7).mp3", base + "particle (7).mp3"},
      {"fonts/a..b.ttf", base + "fonts/a..b.ttf"},
      {"../x", ""},
      {"a/../../x", ""},
      {"a/..", ""},
      {"..", ""},
      {"/etc/passwd", ""},
      {"", ""},
  };
  for (const auto& n : names) EXPECT_EQ(locator.path(n.name), n.expected) << n.name;
}

}  // namespace
