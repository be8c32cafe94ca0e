#pragma once
// The files SQLite keeps beside a database — its -wal, -shm and -journal — named after the database's
// real path (symbolic links resolved, as SQLite names them). The store notes them at a moment and later
// cleans up after itself: the ones SQLite made while it only looked at a file that turned out not to be
// usable, or the ones left behind by a database file that was deleted or replaced under an open connection
// (SQLite does not fold or remove the log of a moved file, and a stale log beside a new file at the same
// name would be read as that file's).
#include <array>
#include <cstdint>
#include <string>

namespace eng {

class StoreJournals {
 public:
  /// Notes which journals of the database at `dbPath` exist now, and which files they are.
  void note(const std::string& dbPath);
  /// Removes each journal that did not exist when noted (an empty -wal, a -shm).
  void removeMadeSinceNoted() const;
  /// Removes each journal that is still the very file noted.
  void removeNoted() const;

 private:
  struct Noted {
    std::string path;
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };
  std::array<Noted, 3> files_;
};

}  // namespace eng
