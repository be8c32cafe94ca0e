#include "engine/services/store_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/core/log.h"

namespace eng {
namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // 16 bytes with its NUL, the start of every database
constexpr std::size_t kMagicBytes = sizeof(kSqliteMagic);
constexpr std::size_t kAppIdOffset = 68;  // big-endian, in the 100-byte database header

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

StoreFileCheck refused(std::string why) { return {StoreFileKind::Refused, false, 0, 0, std::move(why)}; }

// With errno's reason.
StoreFileCheck unreadable(bool viaSymlink, const char* what) {
  return {StoreFileKind::Unreadable, viaSymlink, 0, 0, std::string(what) + ": " + std::strerror(errno)};
}

// Closes the descriptor on every path out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// Reads up to `n` bytes from the start; fewer only at the end of the file. -1 on an error.
ssize_t readStart(int fd, char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// True when all of the file's `size` bytes are zero; false on any other byte or a read error. Holes (never
// written, read as zeros) are skipped unread, so a huge sparse file is judged at once.
bool allZero(int fd, std::uint64_t size) {
  std::array<char, 65536> buf{};
  const auto end = static_cast<off_t>(size);
  for (off_t at = 0; at < end;) {
    off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return true;  // nothing but holes up to the end
      data = at;                        // the file system cannot say where its data is: read it all
    }
    if (data >= end) return true;
    off_t hole = ::lseek(fd, data, SEEK_HOLE);
    if (hole < 0 || hole > end) hole = end;
    while (data < hole) {
      const auto want = static_cast<std::size_t>(std::min<off_t>(hole - data, static_cast<off_t>(buf.size())));
      const ssize_t r = ::pread(fd, buf.data(), want, data);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      if (std::any_of(buf.begin(), buf.begin() + r, [](char c) { return c != 0; })) return false;
      data += r;
    }
    at = hole;
  }
  return true;
}

// A path whose last part is empty, "." or ".." names a folder whatever is there: making the folders above
// it would make that folder.
bool namesAFolder(const std::string& path) {
  const std::filesystem::path last = std::filesystem::path(path).filename();
  return last.empty() || last == "." || last == "..";
}

// One look at the path; nullopt when the file changed between the looks (another process moving a damaged
// store aside and starting a fresh one does that).
std::optional<StoreFileCheck> checkOnce(const std::string& path, std::uint32_t applicationId) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) return StoreFileCheck{StoreFileKind::Missing, false, 0, 0, {}};
    return unreadable(false, "cannot look at it");
  }
  struct stat target = link;
  const bool viaSymlink = S_ISLNK(link.st_mode);
  if (viaSymlink) {
    if (::stat(path.c_str(), &target) != 0) {
      return refused(errno == ENOENT
                         ? "it is a symbolic link to nothing"
                         : std::string("it is a symbolic link that cannot be followed: ") + std::strerror(errno));
    }
    if (!S_ISREG(target.st_mode)) return refused(std::string("it is a symbolic link to ") + kindOf(target.st_mode));
  } else if (!S_ISREG(link.st_mode)) {
    return refused(std::string("it is ") + kindOf(link.st_mode));
  }

  // O_NONBLOCK: should the path turn into a FIFO after the check above, the open must not hang.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    return unreadable(viaSymlink, "cannot read it");
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != target.st_dev ||
      opened.st_ino != target.st_ino) {
    return std::nullopt;
  }
  StoreFileCheck out{StoreFileKind::Empty,
                     viaSymlink,
                     static_cast<std::uint64_t>(opened.st_dev),
                     static_cast<std::uint64_t>(opened.st_ino),
                     {}};
  const auto size = static_cast<std::uint64_t>(opened.st_size);
  if (size == 0) return out;

  std::array<char, kAppIdOffset + 4> header{};
  const ssize_t got = readStart(fd.get(), header.data(), header.size());
  if (got < 0) {
    return unreadable(viaSymlink, "cannot read it");
  }
  const auto n = static_cast<std::size_t>(got);
  if (n < header.size() && std::memcmp(header.data(), kSqliteMagic, std::min(n, kMagicBytes)) == 0) {
    // No program can read a SQLite file this short; at our path it is what is left of our store.
    out.kind = StoreFileKind::CutShort;
    return out;
  }
  if (n >= kMagicBytes && std::memcmp(header.data(), kSqliteMagic, kMagicBytes) == 0) {
    const auto* id = reinterpret_cast<const unsigned char*>(header.data() + kAppIdOffset);
    const std::uint32_t appId = (std::uint32_t{id[0]} << 24) | (std::uint32_t{id[1]} << 16) |
                                (std::uint32_t{id[2]} << 8) | std::uint32_t{id[3]};
    if (appId == 0) return refused("it is a SQLite database without this game's mark (application id 0)");
    if (appId != applicationId) {
      return refused(strformat("it is another program's SQLite database (application id 0x%08x)", appId));
    }
    out.kind = StoreFileKind::OurDatabase;
    return out;
  }
  if (allZero(fd.get(), size)) {
    out.kind = StoreFileKind::Zeroed;
    return out;
  }
  return refused("it is not a save file of this game (it does not start with the SQLite header)");
}

}  // namespace

StoreFileCheck checkStoreFile(const std::string& path, std::uint32_t applicationId) {
  if (namesAFolder(path)) return refused("the path names a folder (it ends in '/', '.' or '..'), not a file");
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (auto c = checkOnce(path, applicationId)) return *std::move(c);
  }
  return refused("it keeps changing while it is being checked");
}

}  // namespace eng
