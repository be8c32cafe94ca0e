#pragma once
// The state dump: the game as it stands, as JSON, for replays, tests and people. The engine's sections come
// from here; the game adds its own (globals, store, board) through program/dump/dump_sections.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

namespace eng {
class HostBridge;
class RecordingAudio;
}  // namespace eng

struct DumpSources {
  const eng::RecordingAudio* audio = nullptr;
  std::size_t vibrations = 0;
  const eng::HostBridge* host = nullptr;
  std::function<nlohmann::json()> ads;  // the recent calls made to the ad service
  std::uint64_t adCount = 0;            // and how many there were
};

[[nodiscard]] nlohmann::json buildStateDump(const DumpSources& sources);
/// Writes the dump to `path` ("-" = stdout); false when the file can't be written.
bool writeStateDump(const nlohmann::json& dump, const std::string& path);
