#pragma once
// Moving a damaged save file out of the way, keeping every earlier backup: the file goes to the first
// free name of PATH.corrupt, PATH.corrupt.1, PATH.corrupt.2, ... (a name is free when neither it nor its
// -wal, -journal or -shm exists), its -wal and -journal go along under the same name, and its -shm, which
// only caches the -wal's index, is removed. The rename never replaces a file, not even one made by another
// process at the same moment, and never moves a file other than the one judged: every process of ours holds
// a lock on the folder from that check to the rename.
#include <cstdint>
#include <string>

namespace eng {

struct StoreMove {
  std::string backup;    ///< the backup's path; empty when nothing was moved
  bool changed = false;  ///< nothing was moved because the file is no longer the one judged
  std::string why;       ///< why nothing was moved
};

/// Moves the regular file at `path` aside as above, provided it is still the file with `device` and
/// `inode` (the one that was judged; another process may have replaced it with a fresh store since).
[[nodiscard]] StoreMove moveStoreAside(const std::string& path, std::uint64_t device, std::uint64_t inode);

}  // namespace eng
