/*
 * Keeps the sections in a vector made on first use; registering a known name swaps its function
 * but keeps its place in the order.
 */
#include "program/dump/dump_sections.h"

namespace {
std::vector<std::pair<std::string, DumpSection>>& sections() {
  static std::vector<std::pair<std::string, DumpSection>> s;
  return s;
}
}  // namespace

void registerDumpSection(const std::string& name, DumpSection section) {
  for (auto& [n, s] : sections())
    if (n == name) {
      s = std::move(section);
      return;
    }
  sections().emplace_back(name, std::move(section));
}

const std::vector<std::pair<std::string, DumpSection>>& dumpSections() { return sections(); }
