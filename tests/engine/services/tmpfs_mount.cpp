/*
 * Makes a mount whose outcome, kept in mounted_ and error_, decides whether the destructor
 * unmounts, while at_ and options_ stay for later remounts of the same folder.
 */
#include "tests/engine/services/tmpfs_mount.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace store_test {

TmpfsMount::TmpfsMount(std::string at, std::size_t bytes)
    : at_(std::move(at)), options_("size=" + std::to_string(bytes)) {
  if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options_.c_str()) == 0) {
    mounted_ = true;
  } else {
    error_ = std::string("cannot mount a tmpfs on ") + at_ + " (" + std::strerror(errno) + ")";
  }
}

TmpfsMount::~TmpfsMount() {
  // After a failed mount this must not detach whatever else is mounted on the folder.
  if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

bool TmpfsMount::setReadOnly(bool readOnly) {
  // A remount sets the flags anew, so nosuid and nodev are repeated or they would be dropped.
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
  return ::mount("tmpfs", at_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
}

std::size_t TmpfsMount::fill(const std::string& filler) {
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  std::size_t written = 0;
  // Big blocks first, then single bytes, so not even a partial page is left.
  for (std::size_t block : {std::size_t{65536}, std::size_t{4096}, std::size_t{1}}) {
    const std::vector<char> bytes(block, 'f');
    for (;;) {
      const ssize_t w = ::write(fd, bytes.data(), bytes.size());
      // A short write is counted and the loop goes on; only an error or zero ends this block size.
      if (w <= 0) break;
      written += static_cast<std::size_t>(w);
    }
  }
  ::fsync(fd);
  ::close(fd);
  return written;
}

}  // namespace store_test
