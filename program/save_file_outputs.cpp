#include "program/save_file_outputs.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr const char* kSuffixes[] = {"", "-wal", "-shm", "-journal"};
constexpr int kMaxLinks = 40;  // as the system gives up on a chain of links

struct Landing {
  std::string path;     // the file a write would open, its folder resolved
  bool exists = false;  // and if it is there, which file it is
  dev_t device = 0;
  ino_t inode = 0;
};

std::string realFolder(const fs::path& folder) {
  char buf[PATH_MAX];
  const std::string f = folder.empty() ? "." : folder.string();
  if (::realpath(f.c_str(), buf) != nullptr) return buf;
  std::error_code ec;
  return fs::absolute(f, ec).lexically_normal().string();
}

// Where a write to `path` lands: a link, even one to nothing (the write would make its target), is followed.
Landing landingOf(const std::string& path) {
  fs::path p = path;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  Landing l;
  l.path = (fs::path(realFolder(p.parent_path())) / p.filename()).string();
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) {
    l.exists = true;
    l.device = st.st_dev;
    l.inode = st.st_ino;
  }
  return l;
}

bool sameFile(const Landing& a, const Landing& b) {
  return a.path == b.path || (a.exists && b.exists && a.device == b.device && a.inode == b.inode);
}

}  // namespace

std::optional<std::string> saveFileReachedBy(const std::string& output, const std::string& store) {
  const Landing out = landingOf(output);
  // SQLite names its files after the store's real path; a path beside the link as given is checked too.
  const std::string real = landingOf(store).path;
  for (const char* suffix : kSuffixes) {
    for (const std::string& file : {store + suffix, real + suffix}) {
      if (sameFile(out, landingOf(file))) return store + suffix;
    }
  }
  return std::nullopt;
}

std::optional<std::string> outputOverSaveFile(const ProgramOptions& options, const ParsedReplay* replay,
                                              const std::string& store) {
  if (store.empty()) return std::nullopt;
  const auto over = [&](const std::string& output) -> std::optional<std::string> {
    if (const auto hit = saveFileReachedBy(output, store)) return output + " would write over the save file " + *hit;
    return std::nullopt;
  };
  if (options.dumpFile != "-" && !options.dumpFile.empty()) {
    if (auto why = over(options.dumpFile)) return "marblesort: --dump " + *why;
  }
  if (!options.recordFile.empty()) {
    if (auto why = over(options.recordFile)) return "marblesort: --record " + *why;
  }
  if (replay == nullptr) return std::nullopt;
  // The events are in time order; the line reported is the first in the file.
  std::optional<std::string> first;
  int firstLine = 0;
  for (const ReplayEvent& e : replay->events) {
    const bool dump = e.kind == ReplayEvent::Kind::Dump;
    if ((!dump && e.kind != ReplayEvent::Kind::Shot) || (dump && e.text == "-") || (first && e.line > firstLine))
      continue;
    if (auto why = over(e.text)) {
      firstLine = e.line;
      first = options.replayFile + ":" + std::to_string(e.line) + ": " + (dump ? "dump " : "shot ") + *why;
    }
  }
  return first;
}
