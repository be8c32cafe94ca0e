#include "program/marblesort/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// What a path is when it is not a regular file, for the message.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Reads the file up to its end, or up to the first byte of a line longer than the longest a replay may hold:
// the parser then names that line, and a file of one endless line costs no more than its first 4 KB.
bool readUpToALongLine(int fd, std::string& text) {
  char buf[65536];
  std::size_t lineStart = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buf, static_cast<std::size_t>(n));
    for (std::size_t at = text.size() - static_cast<std::size_t>(n); at < text.size(); ++at) {
      if (text[at] == '\n') {
        lineStart = at + 1;
      } else if (at - lineStart >= kMaxReplayLineBytes) {
        text.resize(at + 1);
        return true;
      }
    }
  }
}

}  // namespace

std::optional<ParsedReplay> readReplay(const std::string& file, std::string& error) {
  // Only a regular file: a folder would read as an empty replay, and a FIFO nobody writes to would block
  // the start for ever. Looked at before the open, and again after it (O_NONBLOCK: should the path have
  // turned into a FIFO meanwhile, the open does not wait for a writer).
  const auto notAFile = [&](mode_t mode) {
    error = "marblesort: --replay " + file + ": is " + kindOf(mode) + ", not a replay file";
    return std::nullopt;
  };
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notAFile(st.st_mode);
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::string text;
  const bool read = regular && readUpToALongLine(fd, text);
  if (fd >= 0) ::close(fd);
  if (fd >= 0 && !S_ISREG(st.st_mode)) return notAFile(st.st_mode);
  if (!read) {
    error = "marblesort: cannot read " + file;
    return std::nullopt;
  }
  ParsedReplay replay = parseReplay(text, file);
  if (!replay.error.empty()) {
    error = replay.error;
    return std::nullopt;
  }
  return replay;
}
