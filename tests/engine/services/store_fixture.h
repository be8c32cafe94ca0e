#pragma once
// What the store tests share: a private folder per test (the store's path lies in a subfolder not made yet,
// so every test also covers making it), the engine log captured, and raw access to the file behind the
// store's back, as another program or a damaged disk would have.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/key_value_store.h"

namespace store_test {

namespace fs = std::filesystem;

[[nodiscard]] std::string readFile(const fs::path& p);
void writeFile(const fs::path& p, const std::string& bytes);
/// Runs SQL on the file with a connection of its own; a failure fails the test.
void rawExec(const std::string& path, const std::string& sql);
/// The store at `path`; throws (failing the test with the reason) when the open refuses it.
[[nodiscard]] std::unique_ptr<eng::KeyValueStore> openStore(const std::string& path);
/// Log lines that contain `text`.
[[nodiscard]] std::size_t countContaining(const std::vector<std::string>& lines, const std::string& text);

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  [[nodiscard]] std::string path() const { return (dir_ / "save" / "store.sqlite").string(); }

  fs::path dir_;
  std::vector<std::string> log_;
  eng::LogSink previous_;
};

}  // namespace store_test
