#pragma once
// The real marblesort program as a child process, and the store file it writes, seen from outside: start
// it headless on a store with a replay, poll, kill, wait, and read what it left behind.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace crash {

namespace fs = std::filesystem;

/// A started game. The destructor kills and reaps it if it is still running, so no test leaves one behind.
class GameProcess {
 public:
  /// Starts `marblesort --headless --store STORE --replay REPLAY --seed SEED --ads ADS` plus `extra`;
  /// its stdout and stderr go to `logPath`, its temporary folder under tmpDir().
  GameProcess(const std::string& store, const std::string& replay, const std::string& ads, const std::string& logPath,
              std::vector<std::string> extra = {});
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0; }
  /// True while the process has not ended (reaps it when it has).
  bool running();
  /// Sends SIGKILL.
  void kill();
  /// Sends `sig`.
  void signal(int sig);
  /// The TMPDIR the game is given: "tmp" beside the log file.
  [[nodiscard]] fs::path tmpDir() const;
  /// Waits for the end, at most `seconds` (then kills it); the raw wait status, or nullopt on timeout.
  std::optional<int> wait(double seconds);
  /// The raw wait status once ended.
  [[nodiscard]] std::optional<int> status() const { return status_; }
  [[nodiscard]] std::string log() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string logPath_;
};

/// "exited with 0", "killed by signal 9", ... for messages.
[[nodiscard]] std::string describeStatus(std::optional<int> status);
[[nodiscard]] bool exitedWith(std::optional<int> status, int code);

/// The int under `key` in the store at `path`, read through a read-only connection that never creates,
/// converts or moves anything; nullopt when the file, the table or the key is not there (yet).
[[nodiscard]] std::optional<long long> peekStoreInt(const std::string& path, const std::string& key);
/// Polls the store at `path` from outside, every millisecond while `game` runs, for at most `seconds`,
/// until the int under `key` is `value`; true once it is.
bool waitForStoreInt(GameProcess& game, const std::string& path, const std::string& key, long long value,
                     double seconds);
/// Runs SQL on the database at `path` (created if missing); a failure fails the test.
void execSql(const std::string& path, const std::string& sql);
/// Writes one row of the store's table as given (any SQLite type for the value, any text for the type);
/// `valueSql` is an SQL literal such as "-5", "'abc'", "x'00ff'", "NULL" or "2.7".
void pokeStore(const std::string& path, const std::string& key, const std::string& type, const std::string& valueSql);

[[nodiscard]] nlohmann::json readJson(const std::string& path);

/// A fresh directory per test under the system's temporary folder, removed afterwards.
class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// A path in the test's directory; with `text`, the file is written.
  std::string file(const std::string& name, const std::string& text = "");
  fs::path dir;
};

// Replays, in game time. {DUMP} is replaced with a dump file's path.
/// Home → level select → level 1 → tube 2 onto tube 1: the one move that wins level 1. Ads off, so no
/// interstitial covers the board.
inline constexpr const char* kWinLevelOne =
    "at 1.2 tap @play\n"
    "at 3.0 tap @level:1\n"
    "at 5.0 tap @tube:2\n"
    "at 5.3 tap @tube:1\n";

/// `text` with every {DUMP} replaced by `dump`.
[[nodiscard]] std::string withDump(std::string text, const std::string& dump);

}  // namespace crash
