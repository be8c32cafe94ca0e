#pragma once
// The files a run writes (--dump, --record, a replay's dump and shot lines) must never land on the save file
// or the files SQLite keeps beside it (-wal, -shm, -journal): a dump over the store is progress gone and a
// store refused at the next start. Paths are compared by where a write to them would land (links followed,
// "..", the folder resolved) and, where both files exist, by device and inode (another hard link).
#include <optional>
#include <string>

#include "program/options.h"
#include "program/replay.h"

/// The save file, or one of its -wal, -shm, -journal, that a write to `output` would land on, as the store's
/// path with its suffix ("s.sqlite-wal"); nullopt when it lands elsewhere.
[[nodiscard]] std::optional<std::string> saveFileReachedBy(const std::string& output, const std::string& store);

/// The first output of the run that would write over the save file at `store`, as the one line to print,
/// naming both ("marblesort: --dump X would write over the save file S", or "FILE:LINE: dump X would ..."
/// for a replay's line); nullopt when none does or `store` is empty. A dump to "-" goes to standard output.
[[nodiscard]] std::optional<std::string> outputOverSaveFile(const ProgramOptions& options, const ParsedReplay* replay,
                                                            const std::string& store);
