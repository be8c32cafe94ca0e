#pragma once
// The save file of the desktop and headless builds: a KeyValueStore kept in one SQLite file (a table
// kv(key, type, value) and the application id "MSKV" in the header). Every write is its own committed
// transaction in WAL mode with synchronous=FULL, so a kill right after it returns loses nothing, and every
// read goes to the file, so two processes on one file see each other's writes and never corrupt it.
//
// What the open does with what it finds at the path (nothing else is ever renamed or written to):
//  - a path that names a folder by its form (it ends in '/', '.' or '..'): refused before anything is made;
//  - nothing, or a regular file of zero bytes: a new store is made there;
//  - a SQLite file carrying our id at its header's offset 68 (read before SQLite opens it): used when its
//    table has our columns and `PRAGMA integrity_check` passes; otherwise it is ours and damaged, and is
//    moved aside. SQLite never opens a file with a SQLite header that does not carry our id;
//  - a regular file of any size holding nothing but zero bytes (what a lost write leaves; no program owns
//    such a file), or one of fewer than 72 bytes that agree with the start of a SQLite header (a store cut
//    short before its id: no program can read it): moved aside, once SQLite, under its lock, agrees that it
//    is not a database;
//  - a file reached through a symbolic link is used in the same way, but never moved: when it would be, the
//    open is refused instead;
//  - everything else is refused: directories, FIFOs, sockets, devices, symbolic links to those or to
//    nothing, another program's SQLite database (any other id, 0 included), and any other file that is not
//    empty (text, pictures, random bytes: nothing tells those apart from someone's data).
// A refused open gives no store, only a one-line message naming the path and the reason; the program is
// expected to stop (exit 2) and touch nothing. Moving aside renames the file, with its -wal and -journal,
// to the first free name of PATH.corrupt, PATH.corrupt.1, ... (store_backup.h), never over an earlier
// backup, logs one line and starts a fresh store.
//
// When the file cannot be used for saving — the folder or file is read-only, the disk is full, the folder
// cannot be made, the file was deleted or replaced while the game ran — the store never falls back to
// memory silently: the open still gives a store (reading what it can: a store of ours on a full or
// read-only disk is read as it lies there, without its log), status().lastError says why, every write that
// changes a value answers false and is kept in memory (status().unsavedKeys), and every later write or
// flush tries again. A write that leaves a value as the file holds it has nothing to save. The file is
// checked before each write: when it was deleted, or replaced by anything but another good store of ours
// (a folder, a FIFO, another program's file, ...), every value it held is kept in memory under the unsaved
// ones, what now lies at the path is judged by the rules above (so what is not ours is never written to or
// moved), and all of them are written into the next store that can be made there. One log line when saving starts to
// fail (and when the reason changes), one when it works again.
//
// Reading odd cells (written by something else): integers beyond int32 are clamped, reals truncated toward
// zero then clamped, text, blobs and NULL read as 0; Reading::exact is false for all of them.
#include <memory>
#include <string>

#include "engine/services/key_value_store.h"
#include "engine/services/store_opening.h"

namespace eng {

/// Opens or creates the store at `path` (parent folders are made) by the rules above. Never throws.
[[nodiscard]] StoreOpening openSqliteStore(const std::string& path);

/// Where the game keeps its store: $XDG_DATA_HOME/marblesort/store.sqlite, else
/// ~/.local/share/marblesort/store.sqlite. Computed on each call from the environment.
[[nodiscard]] std::string defaultStorePath();

}  // namespace eng
