#pragma once
#include <optional>

#include "program/options.h"
#include "program/replay.h"

/// Runs the game with no window; returns the process exit status.
int runHeadless(const ProgramOptions& options, const std::optional<ParsedReplay>& replay);
/// Runs the game in a window; returns the process exit status.
int runDesktop(const ProgramOptions& options, const std::optional<ParsedReplay>& replay);
