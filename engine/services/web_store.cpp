#include "engine/services/web_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/core/log.h"
#include "engine/services/pending_writes.h"
#include "engine/services/store_write.h"

namespace eng {
namespace {

using json = nlohmann::json;  // NOLINT(readability-identifier-naming): the library's own name for it
using Reading = KeyValueStore::Reading;
using Type = KeyValueStore::Type;

// Held in 64 bits so that a value read from JSON can be compared with the int32 limits before it
// is narrowed.
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
// Stamps are whole milliseconds that a double holds exactly.
constexpr std::int64_t kMaxStamp = std::int64_t{1} << 53;

// Where an operation or a snapshot stands in the one order every tab applies them in.
struct Order {
  // Sorts before any stored entry, since parseStamp() accepts no negative stamp. Equal stamps are
  // ordered by writer: 50/a comes before 50/b.
  std::int64_t stamp = -1;
  std::string writer;
  friend bool operator<(const Order& a, const Order& b) {
    return std::tie(a.stamp, a.writer) < std::tie(b.stamp, b.writer);
  }
};

// A value as a snapshot holds it: the kind it was written as and the JSON value (odd ones included).
// NOLINTNEXTLINE(bugprone-exception-escape): a null JSON value is made without allocating
struct Cell {
  std::string type;
  json value;
};

// parseOp() sees only an entry's text, so readEntry() fills in order and storageKey from the
// entry's key.
struct Op {
  Order order;
  std::string storageKey;
  std::string key;
  StoreWrite write;
};

// The cells already contain the effect of the operations up to and including `order`; applying
// those again could change the result.
struct Snapshot {
  Order order;
  std::string storageKey;
  std::map<std::string, Cell, std::less<>> cells;
};

// Everything the storage holds under the prefix, read once.
struct View {
  std::optional<Snapshot> base;        // the newest readable snapshot
  std::vector<Snapshot> olderBases;    // superseded ones (left by an interrupted fold)
  std::vector<Op> ops;                 // after the base, in order
  std::vector<std::string> foldedOps;  // at or before the base: already in it
  std::vector<std::string> damaged;    // entries that cannot be read as ours
  std::int64_t maxStamp = -1;
};

const char* typeName(Type t) { return t == Type::Bool ? "bool" : "int"; }
Type typeOf(const std::string& name) { return name == "bool" ? Type::Bool : Type::Int; }

// A cell read as the desktop store reads one: only an int32 integer is exact.
Reading readingOf(const Cell& c) {
  Reading r;
  r.present = true;
  r.type = typeOf(c.type);
  const json& v = c.value;
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    r.value = static_cast<std::int32_t>(std::min<std::uint64_t>(u, kMax));
    r.exact = u <= static_cast<std::uint64_t>(kMax);
  } else if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    r.value = static_cast<std::int32_t>(std::clamp(i, kMin, kMax));
    r.exact = i >= kMin && i <= kMax;
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (d >= 2147483647.0)
      r.value = static_cast<std::int32_t>(kMax);
    else if (d <= -2147483648.0)
      r.value = static_cast<std::int32_t>(kMin);
    else if (d == d)
      r.value = static_cast<std::int32_t>(d);
  }
  return r;
}

Cell cellOf(const Reading& r) { return {typeName(r.type), r.value}; }

// At most 16 characters, the length of 2^53 (9007199254740992), so from_chars cannot overflow. A
// leading zero is refused: "0" passes, "007" does not.
std::optional<std::int64_t> parseStamp(std::string_view s) {
  std::int64_t v = 0;
  if (s.empty() || s.size() > 16 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > kMaxStamp) return std::nullopt;
  return v;
}

// Letters and digits only: a '/' in the name would break the split of the storage key. The cast is
// needed because isalnum() is undefined for negative char values.
bool isWriterName(std::string_view s) {
  return !s.empty() && s.size() <= 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// "<stamp>/<writer>" after the kind's part of a storage key.
std::optional<Order> parseOrder(std::string_view rest) {
  // Splits at the first slash, so "12/ab" gives stamp 12 and writer "ab", while "12/ab/c" fails
  // because "ab/c" is no writer name.
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto stamp = parseStamp(rest.substr(0, slash));
  const std::string_view writer = rest.substr(slash + 1);
  if (!stamp || !isWriterName(writer)) return std::nullopt;
  return Order{*stamp, std::string(writer)};
}

std::string orderPart(const Order& o) { return std::to_string(o.stamp) + "/" + o.writer; }

json readingJson(const Reading& r) {
  return {{"present", r.present}, {"type", typeName(r.type)}, {"value", r.value}, {"exact", r.exact}};
}

// Demands all four fields, because ReplaceIf compares the whole reading; a guessed field could
// make it match wrongly or never.
std::optional<Reading> readingFrom(const json& j) {
  if (!j.is_object() || !j.contains("present") || !j["present"].is_boolean() || !j.contains("type") ||
      !j["type"].is_string() || !j.contains("value") || !j["value"].is_number_integer() || !j.contains("exact") ||
      !j["exact"].is_boolean())
    return std::nullopt;
  const auto v = j["value"].get<std::int64_t>();
  if (v < kMin || v > kMax) return std::nullopt;
  const std::string type = j["type"].get<std::string>();
  if (type != "bool" && type != "int") return std::nullopt;
  return Reading{j["present"].get<bool>(), typeOf(type), static_cast<std::int32_t>(v), j["exact"].get<bool>()};
}

// These words are stored and parseOp() matches them literally, so changing one makes entries
// already saved unreadable.
const char* kindName(StoreWrite::Kind k) {
  switch (k) {
    case StoreWrite::Kind::Set: return "set";
    case StoreWrite::Kind::Raise: return "raise";
    case StoreWrite::Kind::SetIfAbsent: return "absent";
    case StoreWrite::Kind::ReplaceIf: return "replace";
  }
  return "set";
}

// A raise of "coins" to 5 becomes {"key":"coins","op":"raise","type":"int","value":5}; "seen" is
// added for ReplaceIf alone.
std::string opText(std::string_view key, const StoreWrite& w) {
  json j{{"key", key}, {"op", kindName(w.kind)}, {"type", typeName(w.type)}, {"value", w.value}};
  if (w.kind == StoreWrite::Kind::ReplaceIf) j["seen"] = readingJson(w.seen);
  return j.dump();
}

// The operation an entry holds; nullopt when it is not one of ours.
std::optional<Op> parseOp(const std::string& text) {
  // With exceptions off, bad JSON gives a discarded value, which is_object() then turns down.
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("key") || !j["key"].is_string() || !j.contains("op") || !j["op"].is_string() ||
      !j.contains("type") || !j["type"].is_string() || !j.contains("value") || !j["value"].is_number_integer())
    return std::nullopt;
  const std::string type = j["type"].get<std::string>();
  const auto value = j["value"].get<std::int64_t>();
  if ((type != "bool" && type != "int") || value < kMin || value > kMax) return std::nullopt;
  const std::string kind = j["op"].get<std::string>();
  const auto v = static_cast<std::int32_t>(value);
  Op op;
  op.key = j["key"].get<std::string>();
  if (kind == "set") {
    op.write = StoreWrite::set(typeOf(type), v);
  } else if (kind == "raise") {
    // A raise is an int whatever type the entry names.
    op.write = StoreWrite::raise(v);
  } else if (kind == "absent") {
    op.write = StoreWrite::setIfAbsent(typeOf(type), v);
  } else if (kind == "replace") {
    const auto seen = j.contains("seen") ? readingFrom(j["seen"]) : std::nullopt;
    // Running it with a default `seen` would match a missing key and write where nothing was meant
    // to be written.
    if (!seen) return std::nullopt;
    op.write = StoreWrite::replaceIf(*seen, typeOf(type), v);
  } else {
    return std::nullopt;
  }
  return op;
}

// Values go out as the JSON they came in as, so an odd one such as 2.5 survives a fold until an
// operation replaces it.
std::string snapshotText(const std::map<std::string, Cell, std::less<>>& cells) {
  json values = json::object();
  for (const auto& [key, c] : cells) values[key] = {{"type", c.type}, {"value", c.value}};
  return json{{"values", values}}.dump();
}

// A snapshot's values; nullopt when the entry is not one. A value's type is kept as written (anything
// but "bool" reads as an int), its value as whatever JSON it is.
std::optional<std::map<std::string, Cell, std::less<>>> parseSnapshot(const std::string& text) {
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("values") || !j["values"].is_object()) return std::nullopt;
  std::map<std::string, Cell, std::less<>> cells;
  for (const auto& [key, c] : j["values"].items()) {
    // One value that cannot be read condemns the whole snapshot, rather than letting its key
    // vanish unnoticed.
    if (!c.is_object() || !c.contains("value")) return std::nullopt;
    const std::string type = c.contains("type") && c["type"].is_string() ? c["type"].get<std::string>() : "";
    cells[key] = Cell{type, c["value"]};
  }
  return cells;
}

class WebStore final : public KeyValueStore {
 public:
  WebStore(std::unique_ptr<BrowserStorage> storage, WebStoreOptions options)
      : storage_(std::move(storage)), o_(std::move(options)) {
    // Appended, not `"w" + std::to_string(...)`, which GCC 12 misreads as an overlapping copy (-Wrestrict).
    if (!isWriterName(o_.writer))
      o_.writer = std::string("w").append(std::to_string(static_cast<std::int64_t>(storage_->nowMs())));
  }
  ~WebStore() override {
    // A last save that throws (out of memory) must not end the program on its way out.
    try {
      if ((!pending_.empty() && !save()) || inFlightTicket_ != 0)
        logErrorf("store: %zu value(s) were not confirmed saved to %s", unsavedKeys().size(), o_.name.c_str());
    } catch (...) {
      logErrorf("store: the last values could not be saved to %s", o_.name.c_str());
    }
  }

  void open();

  // Writes not yet confirmed are applied over what the storage holds: every kind of write gives the same
  // value applied once or twice, so it does not matter whether the storage already shows them.
  [[nodiscard]] Reading read(std::string_view key) const override {
    const auto& cells = values();
    const auto it = cells.find(key);
    return pending_.applyTo(key, inFlight_.applyTo(key, it == cells.end() ? Reading{} : readingOf(it->second)));
  }
  bool flush() override { return save(); }
  void poll() override;
  [[nodiscard]] std::vector<Entry> entries() const override;
  [[nodiscard]] Status status() const override {
    Status st{lastError_, unsavedKeys()};
    st.confirming = inFlightTicket_ != 0;
    st.setAside = setAside_;
    return st;
  }
  [[nodiscard]] const std::string& path() const override { return o_.name; }

 protected:
  bool write(std::string_view key, const StoreWrite& w) override {
    // Queued before saving, so a failed save loses nothing. save() sends all that is pending, so
    // earlier failures are retried too, and false may be due to another key.
    pending_.add(key, w);
    return save();
  }

 private:
  [[nodiscard]] View readView() const;
  void readEntry(const std::string& storageKey, View& v) const;
  [[nodiscard]] const std::map<std::string, Cell, std::less<>>& values() const;
  static void applyOps(std::map<std::string, Cell, std::less<>>& cells, const std::vector<Op>& ops);
  void fold(View& v);
  void moveAside(const std::string& storageKey);
  [[nodiscard]] std::int64_t nextStamp();
  bool save();
  void noteFailure(const std::string& why);
  void takeBack(PendingWrites& refused);
  [[nodiscard]] std::vector<std::string> unsavedKeys() const;
  [[nodiscard]] std::string prefixed(const std::string& part) const { return o_.prefix + part; }

  std::unique_ptr<BrowserStorage> storage_;
  WebStoreOptions o_;
  PendingWrites pending_;
  // The one batch handed to the storage and not yet answered (0: none), with its writes.
  std::uint64_t inFlightTicket_ = 0;
  PendingWrites inFlight_;
  double retryAtMs_ = 0;
  std::string setAside_;
  std::string lastError_;
  std::int64_t lastStamp_ = -1;
  // Reads are answered from the storage as last read, until it changes (another tab) or we write.
  mutable std::map<std::string, Cell, std::less<>> cache_;
  // Empty means the cache must be rebuilt at the next read.
  mutable std::optional<std::uint64_t> cachedVersion_;
  mutable std::int64_t seenStamp_ = -1;
  mutable bool damageReported_ = false;
};

void WebStore::readEntry(const std::string& storageKey, View& v) const {
  // The key must start with the prefix. For "op/12/ab" the kind is "op"; a rest without a slash is
  // a kind with no order and, unless it is "corrupt", ends up as damaged.
  const std::string_view rest = std::string_view(storageKey).substr(o_.prefix.size());
  const auto kindEnd = rest.find('/');
  const std::string_view kind = rest.substr(0, kindEnd);
  if (kind == "corrupt") return;  // set aside earlier: not ours to read any more
  const std::optional<std::string> text = storage_->get(storageKey);
  if (!text) return;  // removed since the listing
  const std::optional<Order> order =
      kindEnd == std::string_view::npos ? std::nullopt : parseOrder(rest.substr(kindEnd + 1));
  if (order) v.maxStamp = std::max(v.maxStamp, order->stamp);
  if (order && kind == "op") {
    if (std::optional<Op> op = parseOp(*text)) {
      op->order = *order;
      op->storageKey = storageKey;
      v.ops.push_back(std::move(*op));
      return;
    }
  } else if (order && kind == "base") {
    if (auto cells = parseSnapshot(*text)) {
      Snapshot s{*order, storageKey, std::move(*cells)};
      // The listing may come in any order, so the newest snapshot so far is kept as base and the
      // loser of each comparison goes to olderBases.
      if (!v.base) {
        v.base = std::move(s);
      } else if (v.base->order < s.order) {
        v.olderBases.push_back(std::move(*v.base));
        v.base = std::move(s);
      } else {
        v.olderBases.push_back(std::move(s));
      }
      return;
    }
  }
  // Reached by an unknown kind, a malformed stamp or writer, and contents that do not parse.
  v.damaged.push_back(storageKey);
}

View WebStore::readView() const {
  View v;
  for (const std::string& k : storage_->keys(o_.prefix)) readEntry(k, v);
  std::vector<Op> after;
  for (Op& op : v.ops) {
    if (v.base && !(v.base->order < op.order))
      v.foldedOps.push_back(op.storageKey);
    else
      after.push_back(std::move(op));
  }
  std::sort(after.begin(), after.end(), [](const Op& a, const Op& b) { return a.order < b.order; });
  v.ops = std::move(after);
  return v;
}

void WebStore::applyOps(std::map<std::string, Cell, std::less<>>& cells, const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    auto it = cells.find(op.key);
    // Read afresh for each operation, so it sees what earlier ones did: raise to 5, then raise to
    // 3, leaves 5.
    const Reading current = it == cells.end() ? Reading{} : readingOf(it->second);
    if (const auto next = op.write.apply(current)) cells.insert_or_assign(op.key, cellOf(*next));
  }
}

const std::map<std::string, Cell, std::less<>>& WebStore::values() const {
  const std::uint64_t version = storage_->version();
  if (cachedVersion_ && *cachedVersion_ == version) return cache_;
  View v = readView();
  cache_ = v.base ? std::move(v.base->cells) : std::map<std::string, Cell, std::less<>>{};
  applyOps(cache_, v.ops);
  seenStamp_ = std::max(seenStamp_, v.maxStamp);
  cachedVersion_ = version;
  if (!v.damaged.empty() && !damageReported_) {
    damageReported_ = true;
    logErrorf("store: %zu entr%s under %s in %s cannot be read and %s left out", v.damaged.size(),
              v.damaged.size() == 1 ? "y" : "ies", o_.prefix.c_str(), o_.name.c_str(),
              v.damaged.size() == 1 ? "is" : "are");
  }
  return cache_;
}

void WebStore::moveAside(const std::string& storageKey) {
  const std::optional<std::string> text = storage_->get(storageKey);
  const std::string aside =
      prefixed("corrupt/" + std::to_string(nextStamp()) + "/" + storageKey.substr(o_.prefix.size()));
  if (text && !storage_->set(aside, *text).empty()) {
    logErrorf("store: %s in %s cannot be read, and could not be moved aside; left as it is", storageKey.c_str(),
              o_.name.c_str());
    return;
  }
  storage_->remove(storageKey);
  logErrorf("store: %s in %s cannot be read; moved it to %s", storageKey.c_str(), o_.name.c_str(), aside.c_str());
}

void WebStore::fold(View& v) {
  const double horizon = storage_->nowMs() - o_.foldAfterMs;
  std::vector<Op> old;
  for (const Op& op : v.ops) {
    if (static_cast<double>(op.order.stamp) > horizon) break;
    old.push_back(op);
  }
  if (!old.empty()) {
    std::map<std::string, Cell, std::less<>> cells =
        v.base ? v.base->cells : std::map<std::string, Cell, std::less<>>{};
    applyOps(cells, old);
    const std::string key = prefixed("base/" + orderPart(old.back().order));
    if (const std::string why = storage_->set(key, snapshotText(cells)); !why.empty()) {
      logErrorf("store: could not fold %zu old write(s) in %s (%s); they stay as they are", old.size(), o_.name.c_str(),
                why.c_str());
      return;
    }
    // The new snapshot holds the old one and the folded operations: they can go.
    if (v.base) v.olderBases.push_back(std::move(*v.base));
    v.base = Snapshot{old.back().order, key, std::move(cells)};
    for (const Op& op : old) v.foldedOps.push_back(op.storageKey);
  }
  for (const std::string& k : v.foldedOps) storage_->remove(k);
  for (const Snapshot& s : v.olderBases) storage_->remove(s.storageKey);
}

void WebStore::open() {
  if (const std::string why = storage_->unavailable(); !why.empty()) {
    lastError_ = "cannot save to " + o_.name + ": " + why;
    logErrorf("store: %s; the game plays on and tries to save again on each write", lastError_.c_str());
    return;
  }
  View v = readView();
  seenStamp_ = std::max(seenStamp_, v.maxStamp);
  for (const std::string& k : v.damaged) moveAside(k);
  if (!v.damaged.empty())
    setAside_ = std::to_string(v.damaged.size()) + (v.damaged.size() == 1 ? " damaged entry" : " damaged entries");
  fold(v);
  // The tidying up goes as a batch of its own: if the storage refuses it, nothing is lost (the entries
  // stay as they were, and damaged ones are left out of every read all the same).
  (void)storage_->commit();
  cachedVersion_.reset();
}

std::int64_t WebStore::nextStamp() {
  const auto now = static_cast<std::int64_t>(std::floor(storage_->nowMs()));
  // Rises even when the clock stands still or runs back: with the clock at 1000, the last stamp
  // 1005 and the highest seen 1010, the next is 1011.
  lastStamp_ = std::min(kMaxStamp, std::max({now, lastStamp_ + 1, seenStamp_ + 1}));
  return lastStamp_;
}

bool WebStore::save() {
  if (inFlightTicket_ != 0) return false;  // one batch at a time: these go once it is answered
  if (pending_.empty()) {
    if (!lastError_.empty() && storage_->unavailable().empty()) lastError_.clear();
    return lastError_.empty();
  }
  // Our stamps must come after everything this page has read.
  (void)values();
  PendingWrites unsaved, sent;
  std::string why;
  for (const auto& [key, writes] : pending_.byKey()) {
    for (std::size_t i = 0; i < writes.size(); ++i) {
      const std::string storageKey = prefixed("op/" + orderPart(Order{nextStamp(), o_.writer}));
      if (std::string failed = storage_->set(storageKey, opText(key, writes[i])); !failed.empty()) {
        why = std::move(failed);
        for (std::size_t j = i; j < writes.size(); ++j) unsaved.add(key, writes[j]);
        break;
      }
      sent.add(key, writes[i]);
    }
  }
  pending_ = std::move(unsaved);
  cachedVersion_.reset();
  if (!sent.empty()) {
    if (const std::uint64_t ticket = storage_->commit(); ticket != 0) {
      inFlightTicket_ = ticket;
      inFlight_ = std::move(sent);
    }
  }
  if (!why.empty()) {
    noteFailure("cannot save to " + o_.name + ": " + why);
    return false;
  }
  if (inFlightTicket_ != 0) return false;  // taken, not yet confirmed
  if (!lastError_.empty()) logWarningf("store: saving to %s works again", o_.name.c_str());
  lastError_.clear();
  return true;
}

void WebStore::poll() {
  for (const BrowserStorage::Outcome& o : storage_->outcomes()) {
    if (o.ticket != inFlightTicket_ || o.ticket == 0) continue;  // the open's tidying up, or unknown
    inFlightTicket_ = 0;
    cachedVersion_.reset();
    if (!o.refused.empty()) {
      takeBack(inFlight_);
      noteFailure("cannot save to " + o_.name + ": " + o.refused);
    } else if (pending_.empty() && !lastError_.empty()) {
      logWarningf("store: saving to %s works again", o_.name.c_str());
      lastError_.clear();
    }
    inFlight_.clear();
  }
  // What was written while a batch was on its way goes now; what was refused, a little later.
  if (inFlightTicket_ == 0 && !pending_.empty() && (lastError_.empty() || storage_->nowMs() >= retryAtMs_))
    (void)save();
}

// A refused batch goes back in front of what was written since, each key's writes in the order made.
void WebStore::takeBack(PendingWrites& refused) {
  for (const auto& [key, writes] : refused.byKey())
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) pending_.addUnder(key, *it);
}

std::vector<std::string> WebStore::unsavedKeys() const {
  std::vector<std::string> keys = pending_.keys();
  for (std::string& k : inFlight_.keys())
    if (!std::binary_search(keys.begin(), keys.end(), k)) keys.insert(std::upper_bound(keys.begin(), keys.end(), k), k);
  return keys;
}

void WebStore::noteFailure(const std::string& why) {
  if (why != lastError_) {
    logErrorf("store: %s; %zu unsaved value(s) kept, tried again on the next write and every %.0f s", why.c_str(),
              unsavedKeys().size(), o_.retryAfterMs / 1000);
  }
  lastError_ = why;
  retryAtMs_ = storage_->nowMs() + o_.retryAfterMs;
}

std::vector<KeyValueStore::Entry> WebStore::entries() const {
  std::map<std::string, Entry> byKey;
  for (const auto& [key, cell] : values()) {
    const Reading r = readingOf(cell);
    byKey.insert_or_assign(key, Entry{key, r.type, r.value});
  }
  for (const std::string& key : unsavedKeys()) {
    const Reading r = read(key);
    if (r.present) byKey.insert_or_assign(key, Entry{key, r.type, r.value});
  }
  std::vector<Entry> out;
  out.reserve(byKey.size());
  for (auto& [key, e] : byKey) out.push_back(std::move(e));
  return out;
}

}  // namespace

std::string refusalInPlainWords(const std::string& errorName) {
  if (errorName == "QuotaExceededError") return "its storage for this game is full";
  if (errorName == "SecurityError" || errorName == "InvalidStateError" || errorName == "NotAllowedError" ||
      errorName == "Unavailable")
    return "it does not let this page keep data (a private window, or site data switched off)";
  return "it could not store the progress";
}

// Never returns null: with the storage unavailable the store still works from its pending writes,
// and status() carries the reason.
std::unique_ptr<KeyValueStore> openWebStore(std::unique_ptr<BrowserStorage> storage, WebStoreOptions options) {
  auto store = std::make_unique<WebStore>(std::move(storage), std::move(options));
  store->open();
  return store;
}

}  // namespace eng
