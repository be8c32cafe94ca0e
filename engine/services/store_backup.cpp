#include "engine/services/store_backup.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace eng {
namespace {
namespace fs = std::filesystem;

constexpr int kMaxBackups = 1000;
constexpr const char* kJournals[] = {"-wal", "-journal"};

bool exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

bool nameFree(const std::string& target) {
  return !exists(target) && !exists(target + "-wal") && !exists(target + "-journal") && !exists(target + "-shm");
}

// rename() that fails with EEXIST instead of replacing. Falls back to link + unlink where the file system
// has no such rename; that never replaces either.
int renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  return ::unlink(from.c_str());
}

// Holds the folder's lock while it lives. Every process of ours that moves a store aside takes it, so the
// look at the file and the rename are one step for them: without it, another process could move the damaged
// file and start a fresh store between our look and our rename, and we would move the fresh one.
class FolderLock {
 public:
  explicit FolderLock(const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string();
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

StoreMove moveStoreAside(const std::string& path, std::uint64_t device, std::uint64_t inode) {
  StoreMove out;
  const FolderLock lock(path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_dev) != device ||
      static_cast<std::uint64_t>(st.st_ino) != inode) {
    out.changed = true;
    out.why = "the file changed while it was being checked";
    return out;
  }
  for (int n = 0; n < kMaxBackups; ++n) {
    // Appended piece by piece: GCC 12 misreads `"." + std::to_string(n)` as an overlapping copy (-Wrestrict).
    std::string target = path + ".corrupt";
    if (n > 0) target.append(".").append(std::to_string(n));
    if (!nameFree(target)) continue;
    if (renameNoReplace(path, target) != 0) {
      if (errno == EEXIST) continue;  // taken since we looked
      out.changed = errno == ENOENT;  // moved by someone else since we looked
      out.why = std::strerror(errno);
      return out;
    }
    // The journals belong to the damaged file: a fresh store must not pick them up.
    for (const char* suffix : kJournals) {
      if (exists(path + suffix)) renameNoReplace(path + suffix, target + suffix);
    }
    ::unlink((path + "-shm").c_str());
    out.backup = target;
    return out;
  }
  out.why = "every backup name up to .corrupt." + std::to_string(kMaxBackups - 1) + " is taken";
  return out;
}

}  // namespace eng
