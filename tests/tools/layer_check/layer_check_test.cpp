/*
 * Runs the layer checker on a small source tree built afresh on disk for each fixture test, with a
 * fixed map saying which folder belongs to which target. The fixture lays down empty headers, a
 * test adds source files that include them, and violations() parses the map, checks the tree and
 * flattens each finding to one string to compare. The map parser's error path is tested apart,
 * with no tree.
 */
#include "tools/layer_check/layer_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A small tree: core <- mid <- top, a sideways `other`, a folder inside core owned by `inner`, a test target
// and a header-only test folder no target owns.
constexpr const char* kMap =
    "# comment\n"
    "core\tcore\t\n"
    "inner\tcore/inner\t\n"
    "mid\tmid\tcore\n"
    "top\ttop\tmid\n"
    "other\tother\t\n"
    "top_test\ttests/top\ttop\n";

class LayerCheckTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's inside tmpl itself, so root is taken from it only afterwards. The
  // headers can be empty because only their place in the tree matters, but they must exist: an
  // include that matches no file in the tree is allowed.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "layer-check-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    for (const char* f : {"core/core.h", "core/inner/inner.h", "mid/mid.h", "top/top.h", "other/other.h",
                          "tests/support/double.h", "top/beside.h"})
      write(f, "");
  }
  void TearDown() override { fs::remove_all(root); }

  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }

  std::vector<std::string> violations() {
    std::string error;
    const auto map = layer_check::parseMap(kMap, error);
    EXPECT_TRUE(map) << error;
    std::vector<std::string> out;
    // An entry reads "core/core.cpp:2 mid/mid.h": file, line, then the include as written.
    for (const auto& v : layer_check::check(root, *map).violations)
      out.push_back(v.file + ":" + std::to_string(v.line) + " " + v.included);
    return out;
  }

  fs::path root;
};

// One include to judge: file is written with a single #include of include, and refused says
// whether the check must list it.
struct Case {
  const char* name;
  const char* file;
  const char* include;
  bool refused;
};

TEST_F(LayerCheckTest, AllowsIncludesDownwardAndRefusesUpSidewaysAndIntoUnownedFolders) {
  const Case cases[] = {
      {"down one layer", "mid/mid.cpp", "core/core.h", false},
      {"down through another", "top/top.cpp", "core/core.h", false},
      {"beside, relative to the file", "top/top2.cpp", "beside.h", false},
      {"its own folder from the root", "top/top3.cpp", "top/top.h", false},
      {"up", "core/core.cpp", "mid/mid.h", true},
      {"sideways", "mid/mid2.cpp", "other/other.h", true},
      {"into a folder a target it does not link owns", "core/core2.cpp", "core/inner/inner.h", true},
      {"a test into its target's closure", "tests/top/t.cpp", "core/core.h", false},
      {"a test into the unowned test doubles", "tests/top/t2.cpp", "tests/support/double.h", false},
      {"the game into the unowned test doubles", "top/top4.cpp", "tests/support/double.h", true},
      {"a file that is not in the tree", "core/core3.cpp", "SDL2/SDL.h", false},
  };
  for (const Case& c : cases) write(c.file, std::string("// ") + c.name + "\n#include \"" + c.include + "\"\n");
  // Build folders are never read.
  write("build/dev/gen.cpp", "#include \"mid/mid.h\"\n");

  const std::vector<std::string> found = violations();
  for (const Case& c : cases) {
    const std::string entry = std::string(c.file) + ":2 " + c.include;
    const bool listed = std::find(found.begin(), found.end(), entry) != found.end();
    EXPECT_EQ(listed, c.refused) << c.name;
  }
  // Four cases are refused: up, sideways, into inner, and the game into the test doubles. The
  // count catches an extra finding that the loop, which looks only for its own entries, would
  // miss.
  EXPECT_EQ(found.size(), 4u);
}

TEST(LayerMap, AMalformedLineIsAnErrorNamingIt) {
  std::string error;
  EXPECT_FALSE(layer_check::parseMap("ok\tok\t\nno tabs here\n", error));
  EXPECT_EQ(error, "line 2: expected target<TAB>folders<TAB>links");
}

}  // namespace
