/*
 * Runs the game binary in a forked child and looks at its store through SQLite connections of the
 * test's own. The constructor starts the child; running() and wait() reap it and keep the raw
 * status in status_, after which no more signals go to that pid. The store helpers open and close
 * a connection per call, so a test holds no lock on the store between polls.
 */
#include "tests/program/crash/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace crash {

GameProcess::GameProcess(const std::string& store, const std::string& replay, const std::string& ads,
                         const std::string& logPath, std::vector<std::string> extra)
    : logPath_(logPath) {
  std::vector<std::string> args = {MARBLESORT_BINARY, "--headless", "--store", store, "--replay", replay,
                                   "--seed",          "1",          "--ads",   ads};
  args.insert(args.end(), extra.begin(), extra.end());
  // These pointers lead into the strings of args, so args must be complete by now and outlive the
  // execv call.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The game's temporary folder goes under the test's own, so a game killed outright leaves nothing in the
  // system's.
  const std::string tmp = tmpDir().string();
  fs::create_directories(tmp);
  pid_ = ::fork();
  // Only the child enters this block. execv returns only on failure, and _exit then ends the copy
  // of the test program with 127 without running its exit handlers.
  if (pid_ == 0) {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const int fd = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

GameProcess::~GameProcess() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
  }
}

bool GameProcess::running() {
  if (pid_ <= 0 || status_) return false;
  int st = 0;
  const pid_t r = ::waitpid(pid_, &st, WNOHANG);
  // waitpid gives 0 while the child lives and its pid once, when it has ended. That call reaps it,
  // so the status must be stored now.
  if (r == pid_) status_ = st;
  return !status_;
}

void GameProcess::kill() { signal(SIGKILL); }

void GameProcess::signal(int sig) {
  // Once the child is reaped, the system may give its pid to another process.
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

fs::path GameProcess::tmpDir() const { return fs::path(logPath_).parent_path() / "tmp"; }

std::optional<int> GameProcess::wait(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) {
      kill();
      int st = 0;
      ::waitpid(pid_, &st, 0);
      // The caller gets nullopt for the timeout, but status() reports how the child ended.
      status_ = st;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status_;
}

std::string GameProcess::log() const {
  std::ifstream in(logPath_);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string describeStatus(std::optional<int> status) {
  if (!status) return "still running (timed out)";
  if (WIFEXITED(*status)) return "exited with " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return "killed by signal " + std::to_string(WTERMSIG(*status));
  return "ended with status " + std::to_string(*status);
}

bool exitedWith(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::optional<long long> peekStoreInt(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<long long> out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The game may be writing at this moment, so wait up to 200 ms for its lock.
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // The type is checked first because SQLite would convert other values: the text 'two' would
      // read as 0.
      if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_INTEGER)
        out = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return out;
}

bool waitForStoreInt(GameProcess& game, const std::string& path, const std::string& key, long long value,
                     double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (game.running() && std::chrono::steady_clock::now() < end) {
    if (peekStoreInt(path, key) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last look, as the value may have been written after the last poll and just before the game
  // ended.
  return peekStoreInt(path, key) == value;
}

void execSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK) << path;
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  const std::string why = err ? err : "";
  sqlite3_free(err);
  sqlite3_close_v2(db);
  // ASSERT_EQ returns from the function on failure, so the message is copied and the connection
  // closed before it.
  ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << why;
}

void pokeStore(const std::string& path, const std::string& key, const std::string& type, const std::string& valueSql) {
  execSql(path,
          "INSERT OR REPLACE INTO kv (key, type, value) VALUES ('" + key + "', '" + type + "', " + valueSql + ")");
}

nlohmann::json readJson(const std::string& path) {
  std::ifstream in(path);
  // With exceptions off, a missing or incomplete file gives a discarded value, which callers test
  // with is_discarded().
  return nlohmann::json::parse(in, nullptr, false);
}

void CrashTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterized tests have slashes in their names, which would nest directories:
  // "Stores/BadStoreTest" becomes "Stores_BadStoreTest".
  for (char& c : name)
    if (c == '/') c = '_';
  dir = fs::temp_directory_path() / ("marblesort-crash-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void CrashTest::TearDown() {
  if (!HasFailure()) fs::remove_all(dir);  // a failed test leaves its store and logs to look at
}

std::string CrashTest::file(const std::string& name, const std::string& text) {
  const fs::path p = dir / name;
  // Without text nothing is created, so file("store.sqlite") only names a path.
  if (!text.empty()) std::ofstream(p) << text;
  return p.string();
}

std::string withDump(std::string text, const std::string& dump) {
  for (std::size_t at; (at = text.find("{DUMP}")) != std::string::npos;) text.replace(at, 6, dump);
  return text;
}

}  // namespace crash
