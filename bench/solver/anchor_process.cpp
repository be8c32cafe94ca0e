/*
 * Solves a batch of rows with one run of an outside program. solveRows writes the rows to a
 * temporary file, runs the program on it, collects its whole output and parses that line by line.
 * Failures are reported as text in the Run's error, and the answers can be paired with the rows by
 * index only when that is empty.
 */
#include "anchor_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

extern char** environ;

namespace anchor {
namespace {

// The rows as the program reads them: "LEVEL: p1, p2, ...".
std::string rowsText(std::span<const Row> rows) {
  std::string text;
  for (const Row& r : rows) {
    text += std::to_string(r.level) + ":";
    // Level 7 with deal order 3, 1, 2 becomes "7: 3, 1, 2"; an empty order leaves "7:".
    for (std::size_t i = 0; i < r.dealOrder.size(); ++i) text += (i ? ", " : " ") + std::to_string(r.dealOrder[i]);
    text += '\n';
  }
  return text;
}

// A temporary file holding `text`, removed when this goes.
class TempInput {
 public:
  explicit TempInput(const std::string& text) {
    char name[] = "/tmp/bench_solver_rowsXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    // mkstemp has replaced the X's in name by now. Setting the path before writing lets the
    // destructor remove the file even if a write fails.
    path_ = name;
    std::size_t done = 0;
    // write may take only part of the text, so the loop goes on from where it stopped.
    while (done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ok_ = done == text.size();
    close(fd);
  }
  ~TempInput() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempInput(const TempInput&) = delete;
  TempInput& operator=(const TempInput&) = delete;
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool ok_ = false;
};

// Runs the program with the file on its standard input; its standard output, or nullopt if it did not run
// or did not exit with 0.
std::optional<std::string> runWithInput(const std::vector<std::string>& argv, const std::string& inputPath) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  // The child performs these in order: the pipe must become its standard output before the
  // original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before reading, or read would never see the end of the
  // output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  // Read to the end before waiting: a program that fills the pipe blocks until someone reads, and
  // waitpid would then never return.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// Accepts only a whole number that fits an int. "12ms" returns false but has already set v to 12,
// so callers must not use v after a failure.
bool parseInt(std::string_view s, int& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc{} && end == s.data() + s.size();
}

}  // namespace

// Expects the level first, then key=value words in any order, such as "7 solvable=yes length=12";
// unknown keys and words without "=" are skipped.
std::optional<RowResult> parseResultLine(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  RowResult r;
  if (!(words >> word) || !parseInt(word, r.level)) return std::nullopt;
  bool sawSolvable = false;
  while (words >> word) {
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string_view key = std::string_view(word).substr(0, eq);
    const std::string value = word.substr(eq + 1);
    if (key == "solvable") {
      sawSolvable = true;
      r.solvable = value == "yes";
      // Any value but yes or no leaves the row undecided, with solvable false, so check decided
      // before reading solvable as a no.
      r.decided = value == "yes" || value == "no";
    } else if (key == "length") {
      if (!parseInt(value, r.length)) r.length = -1;
    } else if (key == "minimal") {
      r.minimal = value == "yes";
    } else if (key == "ms") {
      r.ms = std::strtod(value.c_str(), nullptr);
    }
  }
  if (!sawSolvable) return std::nullopt;
  return r;
}

Run solveRows(const std::string& program, std::span<const Row> rows, bool feasibleOnly) {
  Run run;
  TempInput input(rowsText(rows));
  if (!input.ok()) {
    run.error = "could not write the rows to a temporary file";
    return run;
  }
  std::vector<std::string> argv{program};
  if (feasibleOnly) argv.emplace_back("--no-opt");
  const auto text = runWithInput(argv, input.path());
  if (!text) {
    run.error = "could not run " + program;
    return run;
  }
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == ' ') continue;  // move lines are indented
    // Lines that don't parse are passed over here; a row lost that way shows up in the count
    // below.
    if (const auto r = parseResultLine(line)) run.rows.push_back(*r);
  }
  if (run.rows.size() != rows.size()) {
    run.error =
        program + " answered " + std::to_string(run.rows.size()) + " of " + std::to_string(rows.size()) + " rows";
    return run;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (run.rows[i].level != rows[i].level) {
      run.error = program + " answered the rows out of order";
      break;
    }
  }
  return run;
}

}  // namespace anchor
