/*
 * Helpers and per-test setup for the store tests: SetUp makes a private folder and diverts the
 * engine log into log_, and TearDown undoes both.
 */
#include "tests/engine/services/store_fixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/services/sqlite_store.h"

namespace store_test {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

void rawExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // Copied before sqlite3_free releases the text; the result is asserted only after closing, so a
  // failed statement does not leak the connection.
  const std::string message = err != nullptr ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::unique_ptr<eng::KeyValueStore> openStore(const std::string& path) {
  eng::StoreOpening o = eng::openSqliteStore(path);
  // ASSERT macros need a void function, so a refusal is thrown instead.
  if (!o.store) throw std::runtime_error("the store was refused: " + o.error);
  return std::move(o.store);
}

std::size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}

void StoreTest::SetUp() {
  char tmpl[] = "/tmp/kvstore-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  previous_ = eng::setLogSink([this](std::string_view line) { log_.emplace_back(line); });
}

void StoreTest::TearDown() {
  // The sink captures this, so it must go before the fixture does.
  eng::setLogSink(std::move(previous_));
  std::error_code ec;
  // Owner rights come back first, or a save folder made read-only would block removal; errors land
  // in ec and are ignored.
  fs::permissions(dir_ / "save", fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

}  // namespace store_test
