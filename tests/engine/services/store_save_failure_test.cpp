// A write that did not reach the disk is never reported as saved: the store answers false, says why in its
// status, keeps the value for the game to read, and saves it with the next write once it can.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "engine/services/sqlite_store.h"
#include "tests/engine/services/store_fixture.h"
#include "tests/engine/services/tmpfs_mount.h"

namespace store_test {
namespace {
using eng::KeyValueStore;
using Type = KeyValueStore::Type;

void expectNotSaved(const KeyValueStore& store, const std::string& path, const std::vector<std::string>& unsaved) {
  const auto st = store.status();
  EXPECT_FALSE(st.saved());
  EXPECT_NE(st.lastError.find(path), std::string::npos) << st.lastError;
  EXPECT_EQ(st.lastError.find('\n'), std::string::npos) << st.lastError;
  EXPECT_EQ(st.unsavedKeys, unsaved);
}

TEST_F(StoreTest, AnUnusableLocationKeepsValuesInMemoryAndSavesOnceItCan) {
  writeFile(dir_ / "save", "a file where the folder should be");
  auto store = openStore(path());
  EXPECT_EQ(log_.size(), 1u);
  expectNotSaved(*store, path(), {});
  EXPECT_FALSE(store->setInt("level", 4));
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(store->getInt("level"), 4);
  EXPECT_EQ(store->entries(), (std::vector<KeyValueStore::Entry>{{"level", Type::Int, 4}}));
  expectNotSaved(*store, path(), {"level"});
  EXPECT_EQ(log_.size(), 1u) << "reported once, not on every write";

  fs::remove(dir_ / "save");
  EXPECT_TRUE(store->setBool("sound", true));
  EXPECT_TRUE(store->status().saved()) << store->status().lastError;
  EXPECT_EQ(countContaining(log_, "works again"), 1u);
  auto again = openStore(path());
  EXPECT_EQ(again->getInt("level"), 4);
  EXPECT_TRUE(again->getBool("sound"));
}

// Read-only for this process: root ignores permission bits, so as root a read-only remount of a tmpfs.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    if (geteuid() == 0) mount_.emplace(folder.string(), 1u << 20);
  }
  [[nodiscard]] std::optional<std::string> unavailable() const {
    if (mount_ && !mount_->mounted()) return mount_->error() + "; as root only a read-only mount stops writes";
    return std::nullopt;
  }
  bool set(bool readOnly) {
    if (mount_) return mount_->setReadOnly(readOnly);
    std::error_code ec;
    fs::permissions(folder_, readOnly ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all, ec);
    return !ec;
  }

 private:
  fs::path folder_;
  std::optional<TmpfsMount> mount_;
};

TEST_F(StoreTest, AReadOnlyFolderIsReportedAndSavedToOnceWritable) {
  ReadOnlyFolder folder(dir_ / "save");
  if (auto why = folder.unavailable()) GTEST_SKIP() << *why;
  { openStore(path())->setInt("LevelOpen", 5); }
  ASSERT_TRUE(folder.set(true));
  log_.clear();
  auto store = openStore(path());
  expectNotSaved(*store, path(), {});
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_FALSE(store->raiseInt("LevelOpen", 6));
  EXPECT_EQ(store->getInt("LevelOpen"), 6);
  EXPECT_FALSE(store->setInt("SelectedBall", 2));
  expectNotSaved(*store, path(), {"LevelOpen", "SelectedBall"});
  EXPECT_EQ(log_.size(), 1u);

  ASSERT_TRUE(folder.set(false));
  EXPECT_TRUE(store->setBool("ThemeUnLock1", true));
  EXPECT_TRUE(store->status().saved()) << store->status().lastError;
  auto again = openStore(path());
  EXPECT_EQ(again->getInt("LevelOpen"), 6);
  EXPECT_EQ(again->getInt("SelectedBall"), 2);
  EXPECT_TRUE(again->getBool("ThemeUnLock1"));
}

// The file goes away (or is swapped) while the store is open; the next write lands in a file at the path.
TEST_F(StoreTest, AFileDeletedOrReplacedUnderTheStoreIsWrittenAnew) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool keepsOldValues;  // the new file holds what the deleted one held
    const char* logged;
  };
  const Case cases[] = {
      {"the file", [](const std::string& p) { fs::remove(p); }, true, "deleted"},
      {"the file and its journals",
       [](const std::string& p) {
         for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p + suffix);
       },
       true, "deleted"},
      {"the whole folder", [](const std::string& p) { fs::remove_all(fs::path(p).parent_path()); }, true, "deleted"},
      {"another store moved over it",
       [](const std::string& p) {
         { openStore(p + ".other")->setInt("other", 7); }
         fs::rename(p + ".other", p);
       },
       false, "replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "save");
    log_.clear();
    {
      auto store = openStore(path());
      ASSERT_TRUE(store->setInt("LevelOpen", 12));
      ASSERT_TRUE(store->setBool("ThemeUnLock1", true));
      ASSERT_TRUE(store->flush());
      c.change(path());
      EXPECT_TRUE(store->setInt("SelectedBall", 3));
      EXPECT_TRUE(store->status().saved()) << store->status().lastError;
      EXPECT_EQ(store->getInt("LevelOpen"), c.keepsOldValues ? 12 : 0);
    }
    EXPECT_EQ(countContaining(log_, c.logged), 1u);
    auto again = openStore(path());
    EXPECT_EQ(again->getInt("SelectedBall"), 3);
    EXPECT_EQ(again->getInt("LevelOpen"), c.keepsOldValues ? 12 : 0);
    EXPECT_EQ(again->getBool("ThemeUnLock1"), c.keepsOldValues);
    if (!c.keepsOldValues) {
      EXPECT_EQ(again->getInt("other"), 7);
    }
  }
}

// The file is swapped for something that is not a store of ours while the store is open: every value the
// game held is still read and is kept for the next store, and what now lies at the path is left exactly as
// it is, however many writes come; once it goes, the next write saves everything.
TEST_F(StoreTest, AFileReplacedByWhatIsNotOursKeepsEveryValueAndTouchesNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> put;
    std::function<std::string(const std::string& path)> look;  // what is there, to compare before and after
  };
  const auto bytesAt = [](const std::string& p) { return readFile(p); };
  const auto kindAt = [](const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? std::to_string(st.st_mode) : std::string("nothing");
  };
  const Case cases[] = {
      {"a folder",
       [](const std::string& p) {
         fs::create_directories(p);
         writeFile(fs::path(p) / "inside", "x");
       },
       [](const std::string& p) { return std::to_string(fs::is_directory(p)) + readFile(fs::path(p) / "inside"); }},
      {"another program's database",
       [](const std::string& p) { rawExec(p, "CREATE TABLE notes (x); INSERT INTO notes VALUES (1);"); }, bytesAt},
      {"a text file", [](const std::string& p) { writeFile(p, "LevelOpen=335\n"); }, bytesAt},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, kindAt},
  };
  const std::vector<KeyValueStore::Entry> held = {{"FirstTimeLaunchKX", Type::Bool, 1},
                                                  {"LevelOpen", Type::Int, 50},
                                                  {"SelectedBall", Type::Int, 3},
                                                  {"ThemeUnLock1", Type::Bool, 1},
                                                  {"ThemeUnLock2", Type::Bool, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "save");
    log_.clear();
    auto store = openStore(path());
    for (const auto& e : held) {
      ASSERT_TRUE(e.type == Type::Bool ? store->setBool(e.key, e.value != 0) : store->setInt(e.key, e.value));
    }
    ASSERT_TRUE(store->flush());
    fs::rename(path(), path() + ".moved");
    c.put(path());
    const std::string before = c.look(path());

    EXPECT_FALSE(store->setInt("SelectedBall", 2));
    EXPECT_FALSE(store->raiseInt("LevelOpen", 4));
    EXPECT_FALSE(store->flush());
    std::vector<KeyValueStore::Entry> expected = held;
    expected[2].value = 2;
    EXPECT_EQ(store->entries(), expected);
    expectNotSaved(*store, path(), {"FirstTimeLaunchKX", "LevelOpen", "SelectedBall", "ThemeUnLock1", "ThemeUnLock2"});
    EXPECT_EQ(c.look(path()), before);
    EXPECT_EQ(countContaining(log_, "replaced"), 1u);

    std::error_code ec;
    fs::remove_all(path(), ec);
    EXPECT_TRUE(store->setBool("ThemeUnLock2", true));
    EXPECT_TRUE(store->status().saved()) << store->status().lastError;
    store.reset();
    expected[4].value = 1;
    EXPECT_EQ(openStore(path())->entries(), expected);
  }
}

// The store's folder is a small tmpfs of its own, filled up by the test.
class FullDiskTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    fs::create_directories(dir_ / "save");
    mount_.emplace((dir_ / "save").string(), std::size_t{512} * 1024);
    if (!mount_->mounted()) GTEST_SKIP() << mount_->error() << ": a full file system needs a tmpfs of its own";
  }
  void TearDown() override {
    mount_.reset();
    StoreTest::TearDown();
  }
  [[nodiscard]] std::string filler() const { return (dir_ / "save" / "filler").string(); }

  std::optional<TmpfsMount> mount_;
};

// Less room than SQLite needs to make the store (its index of the log alone takes 32 KB).
TEST_F(FullDiskTest, FullBeforeTheStoreIsMade) {
  ASSERT_GT(mount_->fill(filler()), 0u);
  auto store = openStore(path());
  expectNotSaved(*store, path(), {});
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_FALSE(store->setInt("LevelOpen", 2));
  EXPECT_EQ(store->getInt("LevelOpen"), 2);
  expectNotSaved(*store, path(), {"LevelOpen"});

  fs::remove(filler());
  EXPECT_TRUE(store->setInt("SelectedBall", 3));
  EXPECT_TRUE(store->status().saved()) << store->status().lastError;
  auto again = openStore(path());
  EXPECT_EQ(again->getInt("LevelOpen"), 2);
  EXPECT_EQ(again->getInt("SelectedBall"), 3);
}

// The disk fills up during play: writes fail from some point on, and a raise made meanwhile is saved later
// without ever lowering the value.
TEST_F(FullDiskTest, FillingUpWhileTheGameRuns) {
  auto store = openStore(path());
  ASSERT_TRUE(store->raiseInt("LevelOpen", 3));
  ASSERT_GT(mount_->fill(filler()), 0u);

  const std::string longName(200, 'k');
  int written = 0;
  bool failed = false;
  while (!failed && written < 2000) {
    failed = !store->setInt(longName + std::to_string(written), written + 1);
    ++written;
  }
  ASSERT_TRUE(failed) << "the file system never filled up";
  const std::string firstUnsaved = longName + std::to_string(written - 1);
  EXPECT_FALSE(store->raiseInt("LevelOpen", 7));
  EXPECT_EQ(store->getInt("LevelOpen"), 7);
  expectNotSaved(*store, path(), {"LevelOpen", firstUnsaved});

  fs::remove(filler());
  EXPECT_TRUE(store->raiseInt("LevelOpen", 5));
  EXPECT_TRUE(store->status().saved()) << store->status().lastError;
  EXPECT_EQ(countContaining(log_, "works again"), 1u);
  store.reset();
  auto again = openStore(path());
  EXPECT_EQ(again->getInt("LevelOpen"), 7);
  for (int i = 0; i < written; ++i) ASSERT_EQ(again->getInt(longName + std::to_string(i)), i + 1) << i;
}

}  // namespace
}  // namespace store_test

namespace store_test {
namespace {

// A store of ours on a disk that cannot be written when the game starts (full, or mounted read-only): the
// progress on it is read and shown, a write that changes nothing needs no saving, and the writes that do
// wait in memory until the disk takes them.
TEST_F(StoreTest, AStoreOnADiskThatCannotBeWrittenIsReadAndItsWritesWait) {
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full" : "read-only");
    fs::create_directories(dir_ / "save");
    TmpfsMount mount((dir_ / "save").string(), std::size_t{512} * 1024);
    if (!mount.mounted()) GTEST_SKIP() << mount.error() << ": the disk needs a tmpfs of its own";
    {
      auto store = openStore(path());
      ASSERT_TRUE(store->setBool("FirstTimeLaunchKX", true));
      ASSERT_TRUE(store->setInt("LevelOpen", 50));
      ASSERT_TRUE(store->setInt("SelectedBall", 2));
      ASSERT_TRUE(store->setBool("ThemeUnLock1", true));
    }
    const std::string filler = (dir_ / "save" / "filler").string();
    ASSERT_TRUE(full ? mount.fill(filler) > 0 : mount.setReadOnly(true));
    log_.clear();

    auto store = openStore(path());
    EXPECT_EQ(store->getInt("LevelOpen"), 50);
    EXPECT_EQ(store->getInt("SelectedBall"), 2);
    EXPECT_TRUE(store->getBool("ThemeUnLock1"));
    expectNotSaved(*store, path(), {});
    EXPECT_EQ(log_.size(), 1u);

    EXPECT_TRUE(store->raiseInt("LevelOpen", 4)) << "already higher: nothing to save";
    EXPECT_TRUE(store->setIfAbsent("FirstTimeLaunchKX", Type::Bool, 1));
    EXPECT_EQ(store->status().unsavedKeys, std::vector<std::string>{});
    EXPECT_FALSE(store->raiseInt("LevelOpen", 51));
    EXPECT_EQ(store->getInt("LevelOpen"), 51);
    expectNotSaved(*store, path(), {"LevelOpen"});

    ASSERT_TRUE(full ? fs::remove(filler) : mount.setReadOnly(false));
    EXPECT_TRUE(store->setBool("ThemeUnLock2", true));
    EXPECT_TRUE(store->status().saved()) << store->status().lastError;
    store.reset();
    auto again = openStore(path());
    EXPECT_EQ(again->getInt("LevelOpen"), 51);
    EXPECT_EQ(again->getInt("SelectedBall"), 2);
    EXPECT_TRUE(again->getBool("ThemeUnLock2"));
  }
}

}  // namespace
}  // namespace store_test
