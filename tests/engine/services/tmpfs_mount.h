#pragma once
// A small tmpfs mounted on a folder for one test, so a test can fill a file system or make one read-only
// without touching the machine's. Mounting needs root (CAP_SYS_ADMIN); where it is refused the test skips
// with the reason. Unmounted (lazily, in case something is still open) when the object goes.
#include <cstddef>
#include <string>

namespace store_test {

class TmpfsMount {
 public:
  TmpfsMount(std::string at, std::size_t bytes);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  [[nodiscard]] bool mounted() const { return mounted_; }
  /// Why the mount failed, for the skip message.
  [[nodiscard]] const std::string& error() const { return error_; }
  /// Remounts read-only (true) or read-write (false); files stay as they are.
  bool setReadOnly(bool readOnly);
  /// Fills every free byte with a file at `filler`; returns the bytes written.
  std::size_t fill(const std::string& filler);

 private:
  std::string at_;
  std::string options_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace store_test
