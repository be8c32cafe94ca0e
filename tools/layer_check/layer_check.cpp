/*
 * Walks a source tree and lists the quoted includes that the link lists of the targets do not
 * allow. Map text is first parsed into a LayerMap; a Checker then turns target-to-folders into
 * folder-to-targets and visits the tree. Each source file gets the owners of its folder, its
 * includes are resolved to paths under the root, and the owners at both ends are compared through
 * direct and indirect links. The set of targets reachable from a target is worked out once and
 * kept for the rest of the run.
 */
#include "tools/layer_check/layer_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace layer_check {
namespace fs = std::filesystem;

namespace {

// Empty items are dropped, so "a;;b;" gives a and b, and an empty field gives an empty list.
std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ';'))
    if (!item.empty()) out.push_back(item);
  return out;
}

// The slash in the prefix matters: "tests/support" counts as a test folder, "testsuite" does not.
bool isTestFolder(const std::string& folder) {
  return folder.rfind("tests/", 0) == 0 || folder == "tests" || folder.rfind("bench/", 0) == 0 || folder == "bench";
}

bool isSourceFile(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// "build" is compared with the first path component, so it is skipped only at the top of the tree;
// hidden folders and node_modules are skipped at any depth.
bool skipFolder(const fs::path& rel) {
  const std::string first = rel.begin()->string();
  const std::string name = rel.filename().string();
  return first == "build" || name.empty() || name[0] == '.' || name == "node_modules";
}

class Checker {
 public:
  Checker(fs::path root, const LayerMap& map) : root_(std::move(root)), map_(map) {
    // A folder listed by several targets keeps them all, and a file in it is then checked on
    // behalf of each.
    for (const auto& [target, folders] : map_.folders)
      for (const std::string& f : folders) owners_[f].insert(target);
  }

  Report run() {
    Report r;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = it->path().lexically_relative(root_);
      if (it->is_directory()) {
        // This has to happen before the iterator advances, because the increment is what would
        // descend into the folder.
        if (skipFolder(rel)) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !isSourceFile(it->path())) continue;
      const std::set<std::string>* owners = ownersOf(rel.parent_path().generic_string());
      if (!owners) continue;
      ++r.files;
      checkFile(rel, *owners, r);
    }
    // Directory iteration has no specified order; sorting makes the report the same from run to
    // run.
    std::sort(r.violations.begin(), r.violations.end());
    return r;
  }

 private:
  // The targets owning `folder` or its nearest owned ancestor; null when none does.
  const std::set<std::string>* ownersOf(std::string folder) const {
    // Cuts one component per round: "a/b/c", "a/b", "a", then the empty name standing for the root
    // itself. A miss on the empty name ends the search.
    for (;;) {
      if (auto it = owners_.find(folder); it != owners_.end()) return &it->second;
      const auto slash = folder.rfind('/');
      if (slash == std::string::npos) {
        if (folder.empty()) return nullptr;
        folder.clear();
      } else {
        folder.resize(slash);
      }
    }
  }

  const std::set<std::string>& closure(const std::string& target) {
    if (auto it = closures_.find(target); it != closures_.end()) return it->second;
    // The target is in its own closure, which is what lets its files include each other. If a
    // links b and b links c, the closure of a is {a, b, c}.
    std::set<std::string> seen{target};
    std::vector<std::string> todo{target};
    while (!todo.empty()) {
      const std::string t = todo.back();
      todo.pop_back();
      if (auto it = map_.links.find(t); it != map_.links.end())
        for (const std::string& l : it->second)
          if (seen.insert(l).second) todo.push_back(l);
    }
    // The returned reference stays valid while later closures are added, since std::map does not
    // move its elements.
    return closures_[target] = std::move(seen);
  }

  bool isTestTarget(const std::string& target) const {
    const auto it = map_.folders.find(target);
    // A target without folders is not a test target; otherwise the loop below would accept it for
    // having nothing to object to.
    if (it == map_.folders.end() || it->second.empty()) return false;
    for (const std::string& f : it->second)
      if (!isTestFolder(f)) return false;
    return true;
  }

  // Where an include written as `name` in `file` points, relative to the root; empty when not in the tree.
  std::string resolve(const fs::path& file, const std::string& name) const {
    std::error_code ec;
    // The including file's own folder is tried before the root. Normalising folds "..", so
    // "../c/y.h" written in a/b/x.cpp becomes a/c/y.h, a form the folder lookup can match.
    const fs::path beside = (file.parent_path() / name).lexically_normal();
    if (fs::is_regular_file(root_ / beside, ec)) return beside.generic_string();
    const fs::path fromRoot = fs::path(name).lexically_normal();
    if (fs::is_regular_file(root_ / fromRoot, ec)) return fromRoot.generic_string();
    return {};
  }

  void checkFile(const fs::path& rel, const std::set<std::string>& owners, Report& r) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::ifstream in(root_ / rel);
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
      ++lineNo;
      std::smatch m;
      if (!std::regex_search(text, m, kInclude)) continue;
      ++r.includes;
      const std::string name = m[1].str();
      const std::string target = resolve(rel, name);
      // An include not found in the tree, such as a quoted library header, is counted but not
      // judged.
      if (target.empty()) continue;
      const std::set<std::string>* targetOwners = ownersOf(fs::path(target).parent_path().generic_string());
      for (const std::string& owner : owners) {
        if (auto why = refusal(owner, targetOwners)) {
          r.violations.push_back({rel.generic_string(), lineNo, name, *why});
          // One violation per include is enough, even when several owners of the file would be
          // refused.
          break;
        }
      }
    }
  }

  // Why `owner` may not include a file owned by `targetOwners`; nullopt when it may.
  std::optional<std::string> refusal(const std::string& owner, const std::set<std::string>* targetOwners) {
    if (!targetOwners) {
      if (isTestTarget(owner)) return std::nullopt;
      return owner + " includes a file that belongs to no target (only tests and benchmarks may)";
    }
    const std::set<std::string>& allowed = closure(owner);
    // For a folder shared by several targets, linking any one of them is sufficient.
    for (const std::string& t : *targetOwners)
      if (allowed.count(t)) return std::nullopt;
    std::string names;
    for (const std::string& t : *targetOwners) names += (names.empty() ? "" : ", ") + t;
    return owner + " does not link " + names + " (the include points up or sideways)";
  }

  fs::path root_;
  const LayerMap& map_;
  std::map<std::string, std::set<std::string>> owners_;
  std::map<std::string, std::set<std::string>> closures_;
};

}  // namespace

std::optional<LayerMap> parseMap(const std::string& text, std::string& error) {
  LayerMap map;
  std::stringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    // A trailing tab yields no extra field, so a target without links may arrive with two fields.
    // An empty middle field is kept, which allows a target that owns no folders.
    if (fields.size() < 2 || fields.size() > 3 || fields[0].empty()) {
      error = "line " + std::to_string(lineNo) + ": expected target<TAB>folders<TAB>links";
      return std::nullopt;
    }
    // Assignment means that a repeated target replaces its earlier line instead of adding to it.
    map.folders[fields[0]] = splitList(fields[1]);
    map.links[fields[0]] = fields.size() == 3 ? splitList(fields[2]) : std::vector<std::string>{};
  }
  return map;
}

Report check(const fs::path& root, const LayerMap& map) { return Checker(root, map).run(); }

}  // namespace layer_check
