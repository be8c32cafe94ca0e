// marblesort: the game on a desktop (SDL2 window) or headless (off-screen, for tests and automation).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/headless_run.h"
#include "program/options.h"
#include "program/replay.h"

// Parses the options, reads and parses the whole replay file if one is named, then passes both to
// the headless or the window run and returns its exit status. Bad options, or a replay that can't
// be opened or parsed, end with 2 before the game starts. Help goes to stdout with status 0, while
// usage after an error goes to stderr.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedOptions parsed = parseOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "marblesort: %s\n%s", parsed.error.c_str(), usageText().c_str());
    return 2;
  }
  const ProgramOptions& o = *parsed.options;
  if (o.help) {
    std::fputs(usageText().c_str(), stdout);
    return 0;
  }
  std::optional<ParsedReplay> replay;
  if (!o.replayFile.empty()) {
    std::ifstream in(o.replayFile);
    if (!in) {
      std::fprintf(stderr, "marblesort: cannot read %s\n", o.replayFile.c_str());
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    replay = parseReplay(text.str(), o.replayFile);
    if (!replay->error.empty()) {
      std::fprintf(stderr, "%s\n", replay->error.c_str());
      return 2;
    }
  }
  return o.headless ? runHeadless(o, replay) : runDesktop(o, replay);
}
