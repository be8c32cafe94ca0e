#pragma once
// Reading the replay a run was given (--replay FILE), for the desktop's main and the page's alike.
#include <optional>
#include <string>

#include "program/replay.h"

/// The replay in `file`, parsed; nullopt with a message for a person in `error` when it can't be read or
/// parsed (the program then exits 2).
[[nodiscard]] std::optional<ParsedReplay> readReplay(const std::string& file, std::string& error);
