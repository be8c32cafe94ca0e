#pragma once
// Sections the game adds to the state dump (`--dump`, replay `dump` lines): each is a name and a function
// that returns the section's JSON at the moment of the dump. The program collects them beside the engine's
// own sections.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

using DumpSection = std::function<nlohmann::json()>;

/// Registers (or replaces) the section `name`.
void registerDumpSection(const std::string& name, DumpSection section);
/// Every registered section, in registration order.
[[nodiscard]] const std::vector<std::pair<std::string, DumpSection>>& dumpSections();
