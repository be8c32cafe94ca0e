#pragma once
// Moving a damaged save file out of the way, keeping every earlier backup: the file goes to the first
// free name of PATH.corrupt, PATH.corrupt.1, PATH.corrupt.2, ... (a name is free when neither it nor its
// -wal, -journal or -shm exists), its -wal and -journal go along under the same name, and its -shm, which
// only caches the -wal's index, is removed. The rename never replaces a file, not even one made by another
// process at the same moment.
#include <cstdint>
#include <optional>
#include <string>

namespace eng {

/// Moves the regular file at `path` aside as above, provided it is still the file with `device` and
/// `inode` (the one that was judged). Returns the backup's path, or nullopt with `why` set.
[[nodiscard]] std::optional<std::string> moveStoreAside(const std::string& path, std::uint64_t device,
                                                        std::uint64_t inode, std::string& why);

}  // namespace eng
