// The browser's store over a model of localStorage as a browser runs it: one storage per origin, and each
// tab reading its own copy of it, which hears of another tab's writes only when the browser hands them on
// (deliver()). A tab's own writes reach the shared storage at once, as setItem does.
#include "engine/services/web_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/param_name.h"

namespace {
using eng::KeyValueStore;
using Type = KeyValueStore::Type;
using Reading = KeyValueStore::Reading;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr const char* kPrefix = "marblesort/";

struct Origin {
  std::map<std::string, std::string> items;
  double nowMs = 1.7e12;
  std::string refuse;  // set: every setItem throws this
};

// A page's own copy of the storage, which its reads are answered from.
class PageCopy : public eng::BrowserStorage {
 public:
  explicit PageCopy(const std::map<std::string, std::string>& items) : copy_(items) {}
  [[nodiscard]] std::optional<std::string> get(const std::string& key) const override {
    const auto it = copy_.find(key);
    if (it == copy_.end()) return std::nullopt;
    return it->second;
  }
  [[nodiscard]] std::vector<std::string> keys(const std::string& prefix) const override {
    std::vector<std::string> out;
    for (const auto& [k, v] : copy_)
      if (k.rfind(prefix, 0) == 0) out.push_back(k);
    return out;
  }
  [[nodiscard]] std::string unavailable() const override { return {}; }

 protected:
  std::map<std::string, std::string> copy_;
};

class Tab final : public PageCopy {
 public:
  explicit Tab(Origin& o) : PageCopy(o.items), origin_(o) {}
  std::string set(const std::string& key, const std::string& value) override {
    if (!origin_.refuse.empty()) return origin_.refuse;
    copy_[key] = value;
    origin_.items[key] = value;
    return {};
  }
  void remove(const std::string& key) override {
    copy_.erase(key);
    origin_.items.erase(key);
  }
  [[nodiscard]] std::uint64_t version() const override { return version_; }
  [[nodiscard]] double nowMs() const override { return origin_.nowMs; }
  /// The browser hands on what the other tabs wrote.
  void deliver() {
    copy_ = origin_.items;
    ++version_;
  }

 private:
  Origin& origin_;
  std::uint64_t version_ = 0;
};

// A database as a browser's IndexedDB works for one page: sets and removes gather in a batch, commit()
// hands it over, and the answer comes later (answer()): confirmed, the batch is in the shared storage;
// refused, it never was, and the page's copy loses it again.
class Database final : public PageCopy {
 public:
  explicit Database(Origin& o) : PageCopy(o.items), origin_(o) {}
  std::string set(const std::string& key, const std::string& value) override {
    remember(key);
    copy_[key] = value;
    return {};
  }
  void remove(const std::string& key) override {
    remember(key);
    copy_.erase(key);
  }
  [[nodiscard]] std::uint64_t version() const override { return version_; }
  [[nodiscard]] double nowMs() const override { return origin_.nowMs; }
  std::uint64_t commit() override {
    if (open_.empty()) return 0;
    batches_.push_back({++tickets_, std::move(open_)});
    open_.clear();
    return tickets_;
  }
  std::vector<Outcome> outcomes() override { return std::exchange(answers_, {}); }

  /// How many batches wait for an answer.
  [[nodiscard]] std::size_t waiting() const { return batches_.size(); }
  /// Answers the oldest batch: confirmed (refused empty) or refused for that reason.
  void answer(const std::string& refused = {}) {
    ASSERT_FALSE(batches_.empty());
    Batch b = std::move(batches_.front());
    batches_.erase(batches_.begin());
    for (const auto& [key, before] : b.before) {
      if (refused.empty()) {
        const auto it = copy_.find(key);
        if (it == copy_.end())
          origin_.items.erase(key);
        else
          origin_.items[key] = it->second;
      } else if (before) {
        copy_[key] = *before;
      } else {
        copy_.erase(key);
      }
    }
    if (!refused.empty()) ++version_;
    answers_.push_back({b.ticket, refused});
  }

 private:
  struct Batch {
    std::uint64_t ticket;
    std::map<std::string, std::optional<std::string>> before;  // each key as it was before the batch
  };
  void remember(const std::string& key) {
    if (open_.count(key)) return;
    const auto it = copy_.find(key);
    open_[key] = it == copy_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  Origin& origin_;
  std::map<std::string, std::optional<std::string>> open_;
  std::vector<Batch> batches_;
  std::vector<Outcome> answers_;
  std::uint64_t tickets_ = 0;
  std::uint64_t version_ = 0;
};

class WebStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = eng::setLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override { eng::setLogSink(previous_); }

  // A page opened now on the origin; its Tab stays reachable for deliver().
  std::unique_ptr<KeyValueStore> open(const std::string& writer, Tab** tab = nullptr) {
    auto t = std::make_unique<Tab>(origin_);
    if (tab) *tab = t.get();
    eng::WebStoreOptions o;
    o.writer = writer;
    return eng::openWebStore(std::move(t), o);
  }
  // A page opened now over the database; its Database stays reachable for answer().
  std::unique_ptr<KeyValueStore> openDatabase(const std::string& writer, Database** db) {
    auto d = std::make_unique<Database>(origin_);
    *db = d.get();
    eng::WebStoreOptions o;
    o.writer = writer;
    o.retryAfterMs = 2000;
    return eng::openWebStore(std::move(d), o);
  }
  std::vector<std::string> storedKeys(const std::string& part) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : origin_.items)
      if (k.rfind(kPrefix + part, 0) == 0) out.push_back(k);
    return out;
  }
  void later(double seconds) { origin_.nowMs += seconds * 1000; }

  Origin origin_;
  std::vector<std::string> log_;
  eng::LogSink previous_;
};

TEST_F(WebStoreTest, ValuesRoundTripAndSurviveReopening) {
  {
    auto store = open("a");
    EXPECT_TRUE(store->status().saved());
    EXPECT_FALSE(store->read("never set").present);
    EXPECT_TRUE(store->setInt("level", 17));
    store->setInt("min", kMin);
    store->setInt("max", kMax);
    store->setBool("sound", true);
    store->setBool("music", false);
    store->setBool("switches type", true);
    store->setInt("switches type", 5);
    store->setInt("", 9);
    EXPECT_TRUE(store->raiseInt("level", 12));  // lower: nothing changes, and that is saved
    EXPECT_TRUE(store->raiseInt("raised", 4));
    EXPECT_TRUE(store->setIfAbsent("level", Type::Int, 1));
    EXPECT_TRUE(store->setIfAbsent("seeded", Type::Bool, 7));
    EXPECT_TRUE(store->replaceIf("max", Reading{true, Type::Int, 3, true}, Type::Int, 0));  // not as seen
    EXPECT_TRUE(store->replaceIf("min", store->read("min"), Type::Int, -3));
    EXPECT_TRUE(store->flush());
  }
  auto store = open("b");
  EXPECT_EQ(store->entries(), (std::vector<KeyValueStore::Entry>{{"", Type::Int, 9},
                                                                 {"level", Type::Int, 17},
                                                                 {"max", Type::Int, kMax},
                                                                 {"min", Type::Int, -3},
                                                                 {"music", Type::Bool, 0},
                                                                 {"raised", Type::Int, 4},
                                                                 {"seeded", Type::Bool, 1},
                                                                 {"sound", Type::Bool, 1},
                                                                 {"switches type", Type::Int, 5}}));
  EXPECT_EQ(store->read("sound"), (Reading{true, Type::Bool, 1, true}));
  EXPECT_TRUE(store->status().saved());
  EXPECT_TRUE(log_.empty());
}

// Two tabs write the same key before either has heard of the other's write; once both have, they agree,
// and on what one write after the other would have left.
TEST_F(WebStoreTest, TabsWritingAtOnceAgreeOnAOneAtATimeOutcome) {
  struct Case {
    const char* name;
    std::function<void(KeyValueStore&)> first, second;
    std::vector<std::int32_t> outcomes;  // what some one-at-a-time order gives
  };
  const std::vector<Case> cases = {
      {"two raises keep the higher",
       [](KeyValueStore& s) { s.raiseInt("LevelOpen", 6); },
       [](KeyValueStore& s) { s.raiseInt("LevelOpen", 9); },
       {9}},
      {"a raise and a lower raise",
       [](KeyValueStore& s) { s.raiseInt("LevelOpen", 9); },
       [](KeyValueStore& s) { s.raiseInt("LevelOpen", 3); },
       {9}},
      {"a set and a raise",
       [](KeyValueStore& s) { s.setInt("LevelOpen", 1); },
       [](KeyValueStore& s) { s.raiseInt("LevelOpen", 8); },
       {1, 8}},
      {"two sets",
       [](KeyValueStore& s) { s.setInt("LevelOpen", 4); },
       [](KeyValueStore& s) { s.setInt("LevelOpen", 5); },
       {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    origin_ = {};
    Tab* tabA = nullptr;
    Tab* tabB = nullptr;
    auto a = open("a", &tabA);
    a->setInt("LevelOpen", 2);
    auto b = open("b", &tabB);
    c.first(*a);
    c.second(*b);  // b has not seen a's write
    tabA->deliver();
    tabB->deliver();
    const std::int32_t seen = a->getInt("LevelOpen");
    EXPECT_EQ(b->getInt("LevelOpen"), seen);
    EXPECT_NE(std::find(c.outcomes.begin(), c.outcomes.end(), seen), c.outcomes.end()) << seen;
    EXPECT_EQ(open("c")->getInt("LevelOpen"), seen);  // and a page opened now
  }
}

// The unlock of one tab survives another tab that, not having seen it, raises to less.
TEST_F(WebStoreTest, ALevelUnlockedInOneTabNeverGoesDownBecauseOfAnother) {
  Tab* tabA = nullptr;
  auto a = open("a", &tabA);
  a->setInt("LevelOpen", 2);
  Tab* tabB = nullptr;
  auto b = open("b", &tabB);
  EXPECT_EQ(b->getInt("LevelOpen"), 2);
  EXPECT_TRUE(b->raiseInt("LevelOpen", 7));
  later(0.005);
  EXPECT_TRUE(a->raiseInt("LevelOpen", 3));  // a still reads 2; its write comes after b's in the order
  EXPECT_EQ(a->getInt("LevelOpen"), 3);
  tabA->deliver();
  EXPECT_EQ(a->getInt("LevelOpen"), 7);
  tabB->deliver();
  EXPECT_EQ(b->getInt("LevelOpen"), 7);
}

// A correction of a damaged value takes effect only where, in the agreed order, the damage is still
// there: a raise another tab made meanwhile is kept.
TEST_F(WebStoreTest, ACorrectionNeverUndoesARaiseItDidNotSee) {
  origin_.items[std::string(kPrefix) + "base/1/old"] = R"({"values":{"LevelOpen":{"type":"int","value":"abc"}}})";
  Tab* tabA = nullptr;
  Tab* tabB = nullptr;
  auto a = open("a", &tabA);
  auto b = open("b", &tabB);
  const Reading damaged = a->read("LevelOpen");
  EXPECT_EQ(damaged, (Reading{true, Type::Int, 0, false}));
  b->raiseInt("LevelOpen", 2);
  a->replaceIf("LevelOpen", damaged, Type::Int, 1);
  tabA->deliver();
  tabB->deliver();
  EXPECT_EQ(a->getInt("LevelOpen"), 2);
  EXPECT_EQ(b->getInt("LevelOpen"), 2);
}

TEST_F(WebStoreTest, OpeningFoldsOldWritesIntoOneSnapshot) {
  {
    auto store = open("a");
    for (int level = 2; level <= 40; ++level) store->raiseInt("LevelOpen", level);
    store->setBool("ThemeUnLock1", true);
  }
  EXPECT_EQ(storedKeys("op/").size(), 40u);
  later(30);
  Tab* staleTab = nullptr;
  auto stale = open("stale", &staleTab);  // too soon to fold: a minute has not passed
  EXPECT_EQ(storedKeys("op/").size(), 40u);
  later(31);
  auto folding = open("c");
  EXPECT_TRUE(storedKeys("op/").empty());
  EXPECT_EQ(storedKeys("base/").size(), 1u);
  EXPECT_EQ(folding->getInt("LevelOpen"), 40);
  EXPECT_TRUE(folding->getBool("ThemeUnLock1"));
  // A tab that never heard of the fold writes on; its write comes after the snapshot and counts.
  EXPECT_TRUE(stale->raiseInt("LevelOpen", 41));
  staleTab->deliver();
  EXPECT_EQ(stale->getInt("LevelOpen"), 41);
  EXPECT_EQ(open("d")->getInt("LevelOpen"), 41);
  EXPECT_TRUE(log_.empty());
}

// Values in a snapshot that nothing of ours wrote read as the desktop store reads odd cells.
TEST_F(WebStoreTest, OddValuesReadAsTheDesktopReadsThem) {
  struct Case {
    const char* cell;
    Reading expected;
  };
  const std::vector<Case> cases = {
      {R"({"type":"int","value":5})", {true, Type::Int, 5, true}},
      {R"({"type":"bool","value":1})", {true, Type::Bool, 1, true}},
      {R"({"type":"int","value":99999999999})", {true, Type::Int, kMax, false}},
      {R"({"type":"int","value":-99999999999})", {true, Type::Int, kMin, false}},
      {R"({"type":"int","value":18446744073709551615})", {true, Type::Int, kMax, false}},
      {R"({"type":"int","value":3.9})", {true, Type::Int, 3, false}},
      {R"({"type":"int","value":-3.9})", {true, Type::Int, -3, false}},
      {R"({"type":"int","value":1e300})", {true, Type::Int, kMax, false}},
      {R"({"type":"int","value":"12"})", {true, Type::Int, 0, false}},
      {R"({"type":"int","value":null})", {true, Type::Int, 0, false}},
      {R"({"type":"int","value":true})", {true, Type::Int, 0, false}},
      {R"({"type":"int","value":[1]})", {true, Type::Int, 0, false}},
      {R"({"type":"text","value":7})", {true, Type::Int, 7, true}},
      {R"({"value":7})", {true, Type::Int, 7, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    origin_ = {};
    origin_.items[std::string(kPrefix) + "base/5/x"] = std::string(R"({"values":{"k":)") + c.cell + "}}";
    EXPECT_EQ(open("a")->read("k"), c.expected);
  }
}

TEST_F(WebStoreTest, DamagedEntriesAreLeftOutThenMovedAside) {
  const std::string p = kPrefix;
  origin_.items[p + "op/10/a"] = R"({"key":"LevelOpen","op":"set","type":"int","value":4})";
  origin_.items[p + "op/11/a"] = "{not json";
  origin_.items[p + "op/12/a"] = R"({"key":"LevelOpen","op":"set","type":"int","value":4000000000})";
  origin_.items[p + "op/13/a"] = R"({"key":"LevelOpen","op":"explode","type":"int","value":9})";
  origin_.items[p + "op/x/a"] = R"({"key":"LevelOpen","op":"set","type":"int","value":9})";
  origin_.items[p + "base/14/a"] = R"({"values":[1,2]})";
  origin_.items[p + "LevelOpen"] = "300";
  origin_.items["someone else's"] = "{not json";
  auto store = open("b");
  EXPECT_EQ(store->getInt("LevelOpen"), 4);
  EXPECT_EQ(log_.size(), 6u);
  EXPECT_EQ(storedKeys("corrupt/").size(), 6u);
  EXPECT_EQ(origin_.items.count("someone else's"), 1u);
  EXPECT_EQ(store->status().setAside, "6 damaged entries");  // for the player to be told
  log_.clear();
  auto reopened = open("c");
  EXPECT_EQ(reopened->getInt("LevelOpen"), 4);
  EXPECT_TRUE(log_.empty());  // set aside once, and read no more
  EXPECT_EQ(reopened->status().setAside, "");
}

TEST_F(WebStoreTest, RefusedWritesAreKeptAndSavedWhenTheStorageTakesThemAgain) {
  auto store = open("a");
  store->setInt("LevelOpen", 3);
  origin_.refuse = "QuotaExceededError: the quota has been exceeded";
  EXPECT_FALSE(store->raiseInt("LevelOpen", 5));
  EXPECT_FALSE(store->setBool("ThemeUnLock1", true));
  EXPECT_EQ(store->getInt("LevelOpen"), 5);  // the game reads what it wrote
  const KeyValueStore::Status st = store->status();
  EXPECT_EQ(st.unsavedKeys, (std::vector<std::string>{"LevelOpen", "ThemeUnLock1"}));
  EXPECT_NE(st.lastError.find("QuotaExceededError"), std::string::npos);
  EXPECT_EQ(open("b")->getInt("LevelOpen"), 3);  // nothing claimed saved that is not
  EXPECT_FALSE(store->flush());
  origin_.refuse.clear();
  EXPECT_TRUE(store->flush());
  EXPECT_TRUE(store->status().saved());
  auto reopened = open("c");
  EXPECT_EQ(reopened->getInt("LevelOpen"), 5);
  EXPECT_TRUE(reopened->getBool("ThemeUnLock1"));
}

// ---- A storage that answers later ------------------------------------------------------------------

TEST_F(WebStoreTest, AWriteIsSavedOnlyOnceTheStorageConfirmsIt) {
  Database* db = nullptr;
  auto store = openDatabase("a", &db);
  EXPECT_FALSE(store->raiseInt("LevelOpen", 3));
  KeyValueStore::Status st = store->status();
  EXPECT_FALSE(st.saved());
  EXPECT_TRUE(st.confirming);
  EXPECT_FALSE(st.failing()) << "waiting for the answer is not a failure";
  EXPECT_EQ(st.unsavedKeys, std::vector<std::string>{"LevelOpen"});
  EXPECT_EQ(store->getInt("LevelOpen"), 3);
  EXPECT_TRUE(storedKeys("op/").empty()) << "nothing is in the storage before its answer";
  store->poll();
  EXPECT_FALSE(store->status().saved()) << "no answer yet";
  db->answer();
  store->poll();
  EXPECT_TRUE(store->status().saved());
  EXPECT_EQ(open("b")->getInt("LevelOpen"), 3);
}

TEST_F(WebStoreTest, ARefusedBatchIsTriedAgainAndSavedOnceTheStorageTakesIt) {
  Database* db = nullptr;
  auto store = openDatabase("a", &db);
  store->setBool("ThemeUnLock1", true);
  db->answer("its storage for this game is full");
  store->poll();
  KeyValueStore::Status st = store->status();
  EXPECT_TRUE(st.failing());
  EXPECT_FALSE(st.confirming);
  EXPECT_NE(st.lastError.find("its storage for this game is full"), std::string::npos) << st.lastError;
  EXPECT_EQ(st.unsavedKeys, std::vector<std::string>{"ThemeUnLock1"});
  EXPECT_TRUE(store->getBool("ThemeUnLock1")) << "the game plays on with what it wrote";
  EXPECT_TRUE(storedKeys("op/").empty());
  store->poll();
  EXPECT_EQ(db->waiting(), 0u) << "tried again before its time";
  later(2.1);
  store->poll();
  ASSERT_EQ(db->waiting(), 1u) << "not tried again";
  EXPECT_TRUE(store->status().failing()) << "the failure stands until the storage confirms";
  db->answer();
  store->poll();
  EXPECT_TRUE(store->status().saved());
  EXPECT_TRUE(store->status().lastError.empty());
  EXPECT_TRUE(open("b")->getBool("ThemeUnLock1"));
}

// One batch is on its way at a time: writes made meanwhile wait for its answer, and a refused batch goes
// back in front of them, so the last write of a key is the one that stays.
struct WhileOnItsWay {
  const char* name;
  const char* firstAnswer;  // empty: confirmed
};

class WebStoreWhileOnItsWay : public WebStoreTest, public ::testing::WithParamInterface<WhileOnItsWay> {};

const WhileOnItsWay kWhileOnItsWay[] = {{"confirmed", ""}, {"refused", "it could not store the progress"}};

TEST_P(WebStoreWhileOnItsWay, WritesMadeMeanwhileGoNextInTheirOrder) {
  Database* db = nullptr;
  auto store = openDatabase("a", &db);
  store->setInt("SelectedBall", 2);
  store->setInt("SelectedBall", 3);
  store->raiseInt("LevelOpen", 5);
  EXPECT_EQ(db->waiting(), 1u) << "a second batch while the first is on its way";
  EXPECT_EQ(store->getInt("SelectedBall"), 3);
  db->answer(GetParam().firstAnswer);
  store->poll();
  if (*GetParam().firstAnswer) {
    EXPECT_EQ(db->waiting(), 0u);
    later(2.1);
    store->poll();
  }
  ASSERT_EQ(db->waiting(), 1u);
  db->answer();
  store->poll();
  EXPECT_TRUE(store->status().saved());
  auto reopened = open("b");
  EXPECT_EQ(reopened->getInt("SelectedBall"), 3);
  EXPECT_EQ(reopened->getInt("LevelOpen"), 5);
}

INSTANTIATE_TEST_SUITE_P(FirstAnswer, WebStoreWhileOnItsWay, ::testing::ValuesIn(kWhileOnItsWay),
                         testsupport::ParamName());

}  // namespace
