// Peak resident memory of the headless game on its menus and a level, next to raw SDL holding the same
// images (game_session.h, raw_sdl.h). Each side runs in a child process of its own, so each peak is only
// its own; the game's side also writes what it loaded, which the raw side then loads.
//
//   bench_memory                  both sides, one line each, and the ratio
//   bench_memory --run game LOG   (child) the game's session, writing LOG
//   bench_memory --run raw LOG    (child) the raw side, reading LOG
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/memory/game_session.h"
#include "bench/memory/raw_sdl.h"

extern char** environ;

namespace {

// Runs this program again with `args`; the child's peak resident set in MB, or a negative value.
double childPeakMb(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string self = "/proc/self/exe";
  argv.push_back(self.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(use.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (argc == 4 && std::string(argv[1]) == "--run") {
    const std::string side = argv[2], log = argv[3];
    if (side == "game") return bench::playMemorySession(log) ? 0 : 1;
    if (side == "raw") return bench::holdRawImages(log, MARBLESORT_SOURCE_ASSETS) ? 0 : 1;
    return 2;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: bench_memory\n");
    return 2;
  }
  const std::string log =
      (std::filesystem::temp_directory_path() / ("bench_memory_" + std::to_string(getpid()) + ".txt")).string();
  const double game = childPeakMb({"--run", "game", log});
  const double raw = game < 0 ? -1 : childPeakMb({"--run", "raw", log});
  std::error_code ec;
  std::filesystem::remove(log, ec);
  if (game < 0 || raw < 0) {
    std::fprintf(stderr, "bench_memory: a side failed\n");
    return 1;
  }
  std::printf("peak resident memory, headless menus and a level (576 x 1024)\n");
  std::printf("  game     %7.1f MB\n  raw SDL  %7.1f MB\n  ratio    %7.2f\n", game, raw, game / raw);
  return 0;
}
