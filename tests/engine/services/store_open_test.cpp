// What the open does with what it finds at the path: a damaged store of ours is moved aside (never over an
// earlier backup) and a fresh one is used; anything that is not certainly ours is refused and left exactly
// as it was.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "engine/services/sqlite_store.h"
#include "tests/engine/services/store_fixture.h"

namespace store_test {
namespace {

std::string pseudoRandomBytes(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 7919) % 251);
  return bytes;
}

// A store of ours with a few hundred keys, its log folded into the main file.
void makeFullStore(const std::string& p) {
  auto store = openStore(p);
  for (int i = 0; i < 400; ++i) store->setInt("key number " + std::to_string(i), i);
}

// The one answer of `PRAGMA quick_check` on the file.
std::string quickCheck(const std::string& p) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string answer;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    answer = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return answer;
}

// Changes one byte of the key `key` where it is stored in the key index (not in the table), as a bad sector
// would: lookups through the index then miss the row, but the pages are still well formed.
void damageIndexEntry(const std::string& p, const std::string& key) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  long long root = 0;
  if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'kv'", -1, &s,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    root = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  ASSERT_GT(root, 0);
  ASSERT_FALSE(fs::exists(p + "-wal"));
  std::string bytes = readFile(p);
  const std::size_t page = 4096;
  const std::size_t at = bytes.find(key, (root - 1) * page);
  ASSERT_LT(at, static_cast<std::size_t>(root) * page) << "the key is not on the index page";
  bytes[at + key.size() - 1] ^= 1;  // the last letter: the index stays in order
  writeFile(p, bytes);
}

struct BadFile {
  std::string name;
  std::function<void(const std::string& path)> make;
};
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

// A store of ours cut to `bytes`, short of the id at its header's offset 68: what is left says SQLite, not
// whose, and no program can read it.
BadFile storeCutTo(std::size_t bytes) {
  return {"store_cut_to_" + std::to_string(bytes) + "_bytes", [bytes](const std::string& p) {
            makeFullStore(p);
            fs::resize_file(p, bytes);
          }};
}

// ---- Damaged stores of ours and zero-filled files: moved aside ------------------------------------------

class MovedAsideTest : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(MovedAsideTest, WithOneLogLineUntouchedAndAFreshStoreWorks) {
  fs::create_directories(fs::path(path()).parent_path());
  GetParam().make(path());
  const std::string before = readFile(path());
  const bool hadWal = fs::exists(path() + "-wal");
  const std::string walBefore = hadWal ? readFile(path() + "-wal") : "";
  log_.clear();
  {
    auto store = openStore(path());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(path() + ".corrupt"), std::string::npos) << log_[0];
    EXPECT_EQ(log_[0].find('\n'), std::string::npos) << log_[0];
    ASSERT_TRUE(store->status().saved()) << store->status().lastError;
    EXPECT_EQ(store->getInt("level"), 0);
    EXPECT_TRUE(store->setInt("level", 3));
  }
  ASSERT_TRUE(fs::exists(path() + ".corrupt"));
  // Moved untouched: the player's old file is still there for someone to look at.
  const std::string after = readFile(path() + ".corrupt");
  EXPECT_TRUE(after == before) << "the moved file changed: " << before.size() << " bytes became " << after.size();
  if (hadWal) {
    EXPECT_TRUE(readFile(path() + ".corrupt-wal") == walBefore) << "its write-ahead log was not kept with it";
  }
  EXPECT_EQ(openStore(path())->getInt("level"), 3);
  EXPECT_EQ(log_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedAsideTest,
    ::testing::Values(BadFile{"truncated_store",
                              [](const std::string& p) {
                                makeFullStore(p);
                                ASSERT_FALSE(fs::exists(p + "-wal"));  // folded into the main file on close
                                // Torn inside the last page: the schema still reads, only a check of the pages notices.
                                const auto size = fs::file_size(p);
                                ASSERT_GT(size, 3u * 4096u);
                                fs::resize_file(p, size - 1000);
                              }},
                      BadFile{"cut_inside_the_first_page",
                              [](const std::string& p) {
                                makeFullStore(p);
                                fs::resize_file(p, 100);
                              }},
                      BadFile{"our_id_wrong_table",
                              [](const std::string& p) {
                                rawExec(p, "PRAGMA application_id = 1297304406; CREATE TABLE kv (k TEXT, v BLOB);");
                              }},
                      BadFile{"damaged_index",
                              [](const std::string& p) {
                                {
                                  auto store = openStore(p);
                                  store->setBool("FirstTimeLaunchKX", true);
                                  store->setInt("LevelOpen", 20);
                                }
                                damageIndexEntry(p, "FirstTimeLaunchKX");
                                // The quick check passes such a file; only the full one compares the index with the
                                // table.
                                ASSERT_EQ(quickCheck(p), "ok");
                              }},
                      BadFile{"zero_bytes_only", [](const std::string& p) { writeFile(p, std::string(8192, '\0')); }},
                      // However large: a lost write of any size leaves nothing but zeros.
                      BadFile{"zero_bytes_past_a_mebibyte",
                              [](const std::string& p) { writeFile(p, std::string((2u << 20) + 1, '\0')); }},
                      BadFile{"zero_bytes_in_a_sparse_file",
                              [](const std::string& p) {
                                writeFile(p, "");
                                fs::resize_file(p, 16u << 20);
                              }},
                      storeCutTo(2), storeCutTo(15), storeCutTo(16), storeCutTo(71),
                      BadFile{
                          "sqlite_header_cut_short",
                          [](const std::string& p) { writeFile(p, std::string("SQLite format 3") + '\0' + "abc"); }},
                      BadFile{"zero_bytes_with_stale_wal",
                              [](const std::string& p) {
                                // A crash leaves committed values in the -wal file; if the main file is then lost, that
                                // log must not be replayed into the fresh store.
                                {
                                  auto store = openStore(p);
                                  store->setInt("level", 99);
                                  fs::copy_file(p + "-wal", p + ".saved-wal");
                                }
                                writeFile(p, std::string(8192, '\0'));
                                fs::rename(p + ".saved-wal", p + "-wal");
                              }}),
    [](const auto& info) { return info.param.name; });

// ---- Anything not certainly ours: refused, untouched ----------------------------------------------------

// Everything in a folder as a text: names, kinds, link targets and file contents.
std::string snapshot(const fs::path& folder) {
  std::map<std::string, std::string> items;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + " ";
    if (S_ISLNK(st.st_mode)) what += "-> " + fs::read_symlink(e.path()).string();
    if (S_ISREG(st.st_mode)) {
      const std::string bytes = readFile(e.path());
      what += std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    if (S_ISCHR(st.st_mode)) what += std::to_string(st.st_rdev);
    items[e.path().string()] = what;
  }
  std::string out;
  for (const auto& [name, what] : items) out += name + ": " + what + "\n";
  return out;
}

class RefusedTest : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(RefusedTest, WithAMessageNamingThePathAndNothingTouched) {
  fs::create_directories(fs::path(path()).parent_path());
  GetParam().make(path());
  if (IsSkipped()) return;
  const std::string before = snapshot(dir_);
  log_.clear();

  const eng::StoreOpening opened = eng::openSqliteStore(path());
  EXPECT_EQ(opened.store, nullptr);
  EXPECT_NE(opened.error.find(path()), std::string::npos) << opened.error;
  EXPECT_NE(opened.error.find("left untouched"), std::string::npos) << opened.error;
  EXPECT_EQ(opened.error.find('\n'), std::string::npos) << opened.error;
  EXPECT_EQ(snapshot(dir_), before) << opened.error;
  EXPECT_TRUE(log_.empty()) << log_.front();
}

// A SQLite file with another program's id, made by that program.
void foreignDatabase(const std::string& p, const char* appIdPragma) {
  rawExec(p, std::string(appIdPragma) + "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTest,
    ::testing::Values(
        BadFile{"random_bytes", [](const std::string& p) { writeFile(p, pseudoRandomBytes(5000)); }},
        BadFile{"short_text", [](const std::string& p) { writeFile(p, "not a db"); }},
        BadFile{"text_that_names_a_key", [](const std::string& p) { writeFile(p, "LevelOpen=335\n"); }},
        BadFile{"random_bytes_with_a_wal",
                [](const std::string& p) {
                  { openStore(p)->setInt("level", 99); }
                  writeFile(p + "-wal", pseudoRandomBytes(4000));
                  writeFile(p, std::string(8192, 'x'));
                }},
        BadFile{"another_programs_database", [](const std::string& p) { foreignDatabase(p, ""); }},
        BadFile{"another_programs_database_with_an_id",
                [](const std::string& p) { foreignDatabase(p, "PRAGMA application_id = 42;"); }},
        BadFile{"another_programs_database_in_wal_mode",
                [](const std::string& p) {
                  // Its -wal and -shm must stay as they are: opening it would fold the log in.
                  sqlite3* db = nullptr;
                  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
                  sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE notes (x); INSERT INTO notes VALUES (1);",
                               nullptr, nullptr, nullptr);
                  const std::string keep = p + ".held";
                  fs::copy_file(p + "-wal", keep + "-wal");
                  fs::copy_file(p + "-shm", keep + "-shm");
                  sqlite3_close(db);
                  fs::rename(keep + "-wal", p + "-wal");
                  fs::rename(keep + "-shm", p + "-shm");
                }},
        BadFile{"a_blank_database", [](const std::string& p) { rawExec(p, "PRAGMA user_version = 7;"); }},
        // Short, but not the start of a SQLite header: someone's text.
        BadFile{"short_text_that_starts_like_a_sqlite_header", [](const std::string& p) { writeFile(p, "SQLite notes"); }},
        BadFile{"our_store_through_a_link_when_damaged",
                [](const std::string& p) {
                  const std::string real = p + ".real";
                  makeFullStore(real);
                  fs::resize_file(real, 100);
                  fs::create_symlink(real, p);
                }},
        BadFile{"zero_bytes_through_a_link",
                [](const std::string& p) {
                  writeFile(p + ".real", std::string(100, '\0'));
                  fs::create_symlink(p + ".real", p);
                }},
        BadFile{"directory",
                [](const std::string& p) {
                  fs::create_directories(p);
                  writeFile(fs::path(p) / "inside", "x");
                }},
        BadFile{"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
        BadFile{"socket",
                [](const std::string& p) {
                  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                  sockaddr_un addr{};
                  addr.sun_family = AF_UNIX;
                  ASSERT_LT(p.size(), sizeof(addr.sun_path));
                  std::copy(p.begin(), p.end(), addr.sun_path);
                  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
                  close(fd);
                }},
        BadFile{"character_device",
                [](const std::string& p) {
                  // A node of its own for /dev/null's device, so a fault cannot replace the real one.
                  if (mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    GTEST_SKIP() << "cannot make a device node here (needs root): " << std::strerror(errno);
                  }
                }},
        BadFile{"link_to_a_directory",
                [](const std::string& p) {
                  fs::create_directories(p + ".d");
                  fs::create_symlink(p + ".d", p);
                }},
        BadFile{"link_to_a_fifo",
                [](const std::string& p) {
                  ASSERT_EQ(mkfifo((p + ".fifo").c_str(), 0644), 0);
                  fs::create_symlink(p + ".fifo", p);
                }},
        BadFile{"link_to_the_null_device", [](const std::string& p) { fs::create_symlink("/dev/null", p); }},
        BadFile{"link_to_nothing", [](const std::string& p) { fs::create_symlink(p + ".nowhere", p); }}),
    [](const auto& info) { return info.param.name; });

// A path that names a folder by its form is refused before anything is made: without the check, the folders
// above the save file would be made, the last of them named as the file.
TEST_F(StoreTest, APathThatNamesAFolderIsRefusedBeforeAnythingIsMade) {
  const fs::path missing = dir_ / "not-made";
  for (const std::string& p : {(missing / "store.sqlite/").string(), (missing / "store.sqlite" / ".").string(),
                               (missing / "store.sqlite" / "..").string(), (missing / "").string()}) {
    SCOPED_TRACE(p);
    const eng::StoreOpening opened = eng::openSqliteStore(p);
    EXPECT_EQ(opened.store, nullptr);
    EXPECT_NE(opened.error.find("names a folder"), std::string::npos) << opened.error;
    EXPECT_NE(opened.error.find(p), std::string::npos) << opened.error;
    EXPECT_FALSE(fs::exists(missing));
  }
  EXPECT_TRUE(log_.empty()) << log_.front();
}

// ---- Backups ---------------------------------------------------------------------------------------------

// Three damaged stores in a row, and a file of the player's own that happens to carry a backup's name: each
// backup gets a name of its own and none is overwritten.
TEST_F(StoreTest, BackupsNeverOverwriteEarlierOnes) {
  fs::create_directories(fs::path(path()).parent_path());
  std::map<std::string, std::string> expected;
  const auto damage = [&](int n) {
    rawExec(path(), "PRAGMA application_id = 1297304406; CREATE TABLE kv (k TEXT); INSERT INTO kv VALUES ('" +
                        std::to_string(n) + "');");
    return readFile(path());
  };
  expected[path() + ".corrupt"] = damage(0);
  { auto s = openStore(path()); }
  fs::remove(path());
  expected[path() + ".corrupt.1"] = damage(1);
  { auto s = openStore(path()); }
  writeFile(path() + ".corrupt.2", "the player's own notes");
  expected[path() + ".corrupt.2"] = "the player's own notes";
  fs::remove(path());
  expected[path() + ".corrupt.3"] = damage(3);
  {
    auto s = openStore(path());
    EXPECT_TRUE(s->setInt("level", 1));
  }
  for (const auto& [name, bytes] : expected) EXPECT_TRUE(readFile(name) == bytes) << name;
  EXPECT_EQ(countContaining(log_, ".corrupt.3"), 1u);
  EXPECT_FALSE(fs::exists(path() + ".corrupt.4"));
}

// Two processes open the same damaged store at once: it is moved aside once, and both end up saving to the
// same fresh store.
TEST_F(StoreTest, TwoProcessesFindingOneDamagedStoreMoveItOnce) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(dir_ / "save");
    fs::create_directories(dir_ / "save");
    writeFile(path(), std::string(4096, '\0'));
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
      children[i] = fork();
      ASSERT_GE(children[i], 0);
      if (children[i] == 0) {
        close(gate[1]);
        char byte;
        (void)!read(gate[0], &byte, 1);
        auto store = eng::openSqliteStore(path()).store;
        const bool saved = store && store->setInt(i == 0 ? "a" : "b", 1) && store->status().saved();
        _exit(saved ? 0 : 1);
      }
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process did not save";
    }
    EXPECT_TRUE(fs::exists(path() + ".corrupt"));
    EXPECT_FALSE(fs::exists(path() + ".corrupt.1")) << "the fresh store of one was taken for damaged by the other";
    auto store = openStore(path());
    EXPECT_EQ(store->getInt("a"), 1);
    EXPECT_EQ(store->getInt("b"), 1);
  }
}

}  // namespace
}  // namespace store_test
