// Long-run memory: the resident size of a monkey session (the whole game under seeded random input, every
// check after every frame) sampled while it plays. What a long session keeps should stay flat once every
// screen has been seen: the records kept for dumps are windows, textures and labels are cached per name.
//
//   bench_longrun [--minutes M] [--every S] [--warmup S] [--seed N]
//
// Defaults: 10 minutes, a sample every 30 s, the first 60 s counted as warm-up. Prints one line per
// sample, then the spread after warm-up. A benchmark for people, never part of the tests.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/monkey.h"

namespace {

// Resident set size in MB, from /proc/self/status.
double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

struct Settings {
  double minutes = 10;
  double every = 30;
  double warmup = 60;
  std::uint64_t seed = 1;
};

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    char* end = nullptr;
    const double v = std::strtod(argv[i + 1], &end);
    if (*end != '\0' || v < 0) return false;
    if (a == "--minutes")
      s.minutes = v;
    else if (a == "--every" && v > 0)
      s.every = v;
    else if (a == "--warmup")
      s.warmup = v;
    else if (a == "--seed")
      s.seed = static_cast<std::uint64_t>(v);
    else
      return false;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::fprintf(stderr, "usage: bench_memory [--minutes M] [--every S] [--warmup S] [--seed N]\n");
    return 2;
  }
  MonkeyOptions o;
  o.seed = s.seed;
  o.steps = 0;  // the time alone bounds the run
  o.minutes = s.minutes;
  std::atomic<bool> done{false};
  MonkeyReport report;
  std::thread play([&] {
    report = Monkey(o).run();
    done = true;
  });

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<double> afterWarmup;
  std::printf("monkey seed %llu for %.1f min, resident size every %.0f s:\n", static_cast<unsigned long long>(s.seed),
              s.minutes, s.every);
  for (int k = 1; !done; ++k) {
    const auto next = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(k * s.every));
    while (!done && Clock::now() < next) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (done) break;
    const double rss = residentMegabytes();
    const double at = k * s.every;
    std::printf("  %6.0f s  %7.1f MB%s\n", at, rss, at <= s.warmup ? "  (warm-up)" : "");
    std::fflush(stdout);
    if (at > s.warmup) afterWarmup.push_back(rss);
  }
  play.join();
  std::printf("%s\n", report.summary().c_str());
  if (afterWarmup.size() >= 2) {
    double lo = afterWarmup.front(), hi = lo;
    for (double v : afterWarmup) lo = std::min(lo, v), hi = std::max(hi, v);
    std::printf("after warm-up: %.1f MB first, %.1f MB last, %.1f .. %.1f MB (spread %.1f MB)\n", afterWarmup.front(),
                afterWarmup.back(), lo, hi, hi - lo);
  }
  return report.failed ? 1 : 0;
}
