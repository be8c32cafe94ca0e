/*
 * Finds the side files of a SQLite database by name, records the presence, device and inode of
 * each, and uses that record to decide which may be unlinked. Both removals compare the record
 * with a fresh lstat, so they do nothing until note() has run.
 */
#include "engine/services/store_journals.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

constexpr const char* kSuffixes[] = {"-wal", "-shm", "-journal"};

// realpath() fails when the file is missing, for one; the path is then used as given.
std::string realPath(const std::string& p) {
  char buf[PATH_MAX];
  return ::realpath(p.c_str(), buf) != nullptr ? std::string(buf) : p;
}

}  // namespace

void StoreJournals::note(const std::string& dbPath) {
  const std::string base = realPath(dbPath);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    Noted& n = files_[i];
    n = {base + kSuffixes[i], false, 0, 0};
    struct stat st {};
    if (::lstat(n.path.c_str(), &st) == 0) {
      n.present = true;
      n.device = static_cast<std::uint64_t>(st.st_dev);
      n.inode = static_cast<std::uint64_t>(st.st_ino);
    }
  }
}

void StoreJournals::removeMadeSinceNoted() const {
  for (const Noted& n : files_) {
    struct stat st {};
    if (n.present || n.path.empty() || ::lstat(n.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A journal with anything in it holds someone's writes: only an empty one can be ours from just looking.
    if (!n.path.ends_with("-shm") && st.st_size > 0) continue;
    ::unlink(n.path.c_str());
  }
}

void StoreJournals::removeNoted() const {
  for (const Noted& n : files_) {
    struct stat st {};
    if (!n.present || ::lstat(n.path.c_str(), &st) != 0) continue;
    // The name alone proves nothing: device and inode must match those noted as well.
    if (static_cast<std::uint64_t>(st.st_dev) == n.device && static_cast<std::uint64_t>(st.st_ino) == n.inode) {
      ::unlink(n.path.c_str());
    }
  }
}

}  // namespace eng
