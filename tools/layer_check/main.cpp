// layer_check ROOT MAP: fails (exit 1) listing every include that points up or sideways; exit 2 on bad input.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/layer_check/layer_check.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: layer_check SOURCE_ROOT LAYER_MAP\n");
    return 2;
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "layer_check: cannot read %s\n", argv[2]);
    return 2;
  }
  std::ostringstream text;
  // The map is read whole because parseMap works on text; its error gives just the line number, so
  // the path is added when printing.
  text << in.rdbuf();
  std::string error;
  const auto map = layer_check::parseMap(text.str(), error);
  if (!map) {
    std::fprintf(stderr, "layer_check: %s: %s\n", argv[2], error.c_str());
    return 2;
  }
  const layer_check::Report report = layer_check::check(argv[1], *map);
  // Each line starts with file:line:, the shape of a compiler message, so editors and build logs
  // can jump to the include.
  for (const auto& v : report.violations)
    std::fprintf(stderr, "%s:%d: #include \"%s\": %s\n", v.file.c_str(), v.line, v.included.c_str(), v.why.c_str());
  // The report goes out in full before the exit code is chosen.
  if (!report.violations.empty()) {
    std::fprintf(stderr, "layer_check: %zu include(s) point up or sideways\n", report.violations.size());
    return 1;
  }
  return 0;
}
