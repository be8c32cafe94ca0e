#pragma once
// What lies at a save file's path, judged from outside before SQLite is let near it: SQLite would block on
// a FIFO, write its tables into another program's database and take any file for a damaged one of its own.
// The check never opens anything but a regular file, and reads past a file's first bytes only while they are
// all zero. The rules it serves (what is used, moved aside or refused) are written in sqlite_store.h.
#include <cstdint>
#include <string>

namespace eng {

enum class StoreFileKind {
  Missing,      ///< nothing at the path
  Empty,        ///< a regular file of zero bytes
  OurDatabase,  ///< a SQLite file carrying our application id
  Zeroed,       ///< a regular file of any size holding only zero bytes
  CutShort,     ///< a regular file of 1..71 bytes that agree with the start of a SQLite header: a store cut
                ///< before the mark that tells whose it is, which no program can read
  Unreadable,   ///< a regular file we may not read (permissions, I/O error)
  Refused,      ///< anything else: not ours to use or to move
};

struct StoreFileCheck {
  StoreFileKind kind = StoreFileKind::Missing;
  bool viaSymlink = false;   ///< the path is a symbolic link to the regular file judged
  std::uint64_t device = 0;  ///< identity of the file judged, so a later move can tell it is still there
  std::uint64_t inode = 0;
  std::string why;  ///< Refused / Unreadable: what is there, e.g. "it is a directory"
};

/// Judges what is at `path`; `applicationId` is the id our stores carry in their SQLite header. A path that
/// names a folder by its form (it ends in '/', '.' or '..') is refused without a look.
[[nodiscard]] StoreFileCheck checkStoreFile(const std::string& path, std::uint32_t applicationId);

}  // namespace eng
