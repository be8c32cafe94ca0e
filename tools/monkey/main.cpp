// monkey: runs the game headless under seeded random input and checks it after every frame.
//
//   monkey [--seed N] [--steps N] [--minutes M] [--seeds K] [--ads 0|1|2] [--open N] [--trace] [--keep-going]
//
// --steps and --minutes bound each run (whichever comes first; --minutes alone runs until the time is
// up). --seeds K runs seeds N, N+1, ... N+K-1 one after the other. A failure prints what broke, the recent
// actions and the command that replays it, and the exit status is 1. --keep-going notes each different
// failure once and runs on, to look past a fault already known.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "automation/monkey.h"

namespace {
void usage() {
  std::fprintf(stderr,
               "usage: monkey [--seed N] [--steps N] [--minutes M] [--seeds K] [--ads 0|1|2] [--open N] [--trace]\n"
               "              [--keep-going]\n"
               "  --seed N     first seed (default 1)\n"
               "  --steps N    actions per run (default 20000; 0 = only --minutes bounds it)\n"
               "  --minutes M  wall-clock limit per run\n"
               "  --seeds K    runs of consecutive seeds (default 1)\n"
               "  --ads M      simulated ads: 0 off, 1 with load delays (default), 2 instant\n"
               "  --open N     start with levels 1..N open (default: a fresh store)\n"
               "  --trace      print every action\n"
               "  --keep-going note each different failure once and run on\n");
}

bool number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}
}  // namespace

int main(int argc, char** argv) {
  MonkeyOptions o;
  o.steps = 20000;
  long seeds = 1;
  bool stepsGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--trace") {
      o.trace = true;
      continue;
    }
    if (a == "--keep-going") {
      o.keepGoing = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      usage();
      return 0;
    }
    double v = 0;
    if (i + 1 >= argc || !number(argv[i + 1], v) || v < 0) {
      usage();
      return 2;
    }
    ++i;
    if (a == "--seed")
      o.seed = static_cast<std::uint64_t>(v);
    else if (a == "--steps")
      o.steps = static_cast<long>(v), stepsGiven = true;
    else if (a == "--minutes")
      o.minutes = v;
    else if (a == "--seeds")
      seeds = static_cast<long>(v);
    else if (a == "--ads" && v <= 2)
      o.adMode = static_cast<int>(v);
    else if (a == "--open" && v <= 335)
      o.openLevels = static_cast<int>(v);
    else {
      usage();
      return 2;
    }
  }
  if (o.minutes > 0 && !stepsGiven) o.steps = 0;  // the time alone bounds the run

  int status = 0;
  const std::uint64_t first = o.seed;
  for (long k = 0; k < seeds; ++k) {
    o.seed = first + static_cast<std::uint64_t>(k);
    const MonkeyReport r = Monkey(o).run();
    std::printf("%s\n", r.summary().c_str());
    std::fflush(stdout);
    if (r.failed) status = 1;
  }
  return status;
}
