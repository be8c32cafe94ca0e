/*
 * Checks which log lines get past the level filter. The fixture swaps in a sink that collects
 * lines in a vector, each test then sets or reads the level, and teardown restores both, because
 * level and sink are shared by everything in the process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

// Captures what reaches the sink at a given log level, and puts level and sink back afterwards.
class LogLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds this fixture's address, so the sink has to be replaced before the fixture
    // is destroyed; TearDown does that.
    previousSink_ = eng::setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    previousLevel_ = eng::logLevel();
  }
  void TearDown() override {
    eng::setLogLevel(previousLevel_);
    eng::setLogSink(std::move(previousSink_));
  }
  std::vector<std::string> lines;

 private:
  eng::LogSink previousSink_;
  eng::LogLevel previousLevel_ = eng::LogLevel::Info;
};

TEST_F(LogLevels, EachLevelLetsThroughItsOwnLinesAndTheLessDetailedOnes) {
  const struct {
    eng::LogLevel level;
    std::vector<std::string> expected;
  } cases[] = {
      {eng::LogLevel::Error, {"error 1"}},
      {eng::LogLevel::Warning, {"error 1", "warning 5"}},
      {eng::LogLevel::Info, {"error 1", "warning 5", "info 2", "plain 3"}},
      {eng::LogLevel::Debug, {"error 1", "warning 5", "info 2", "plain 3", "debug 4"}},
  };
  for (const auto& c : cases) {
    lines.clear();
    eng::setLogLevel(c.level);
    eng::logErrorf("error %d", 1);
    eng::logWarningf("warning %d", 5);
    eng::logf("info %d", 2);
    eng::logLine("plain 3");
    eng::logDebugf("debug %d", 4);
    EXPECT_EQ(lines, c.expected) << static_cast<int>(c.level);
  }
}

// Passes only while no earlier code has left another level set, so it leans on the restore in
// TearDown.
TEST_F(LogLevels, InfoIsTheLevelUntilOneIsSet) {
  EXPECT_EQ(eng::logLevel(), eng::LogLevel::Info);
  EXPECT_TRUE(eng::logs(eng::LogLevel::Info));
  EXPECT_FALSE(eng::logs(eng::LogLevel::Debug));
}

}  // namespace
