#include "shell/store_keys.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "shell/save_notice.h"

namespace {
using Reading = eng::KeyValueStore::Reading;
using Type = eng::KeyValueStore::Type;

const keys::Range* rangeOf(const char* key) {
  for (const keys::Range& r : keys::Ranges) {
    if (std::strcmp(r.key, key) == 0) return &r;
  }
  return nullptr;
}

std::int32_t inRange(const keys::Range& range, const Reading& r) {
  if (range.isBool) return r.value != 0 ? 1 : 0;
  return std::clamp(r.value, range.lo, range.hi);
}

// What the game may use of `key`; a stored value outside the key's range is reported once and corrected
// (after which it reads as valid, so the report does not repeat).
std::int32_t readInRange(const char* key) {
  eng::KeyValueStore& store = eng::services().store();
  const Reading r = store.read(key);
  const keys::Range* range = rangeOf(key);
  if (range == nullptr || !r.present) return r.value;
  const std::int32_t valid = inRange(*range, r);
  if (r.exact && r.value == valid) return valid;
  if (r.exact) {
    eng::logWarningf("store: \"%s\" held %d, outside %d..%d; read as %d and corrected", key, r.value, range->lo,
                     range->hi, valid);
  } else {
    eng::logWarningf("store: \"%s\" held a value of the wrong kind (it reads as %d); read as %d and corrected", key,
                     r.value, valid);
  }
  store.replaceIf(key, r, range->isBool ? Type::Bool : Type::Int, valid);
  store.flush();
  return valid;
}

// Every write is flushed at once, and first corrects any saved key still out of range (one the game has
// not read yet), so the file holds valid values from the first write on. The flush answers whether
// everything written so far is on disk.
template <typename Write>
bool writeAndFlush(Write write) {
  for (const keys::Range& r : keys::Ranges) readInRange(r.key);
  eng::KeyValueStore& store = eng::services().store();
  write(store);
  const bool saved = store.flush();
  save_notice::afterWrite(store.status());
  return saved;
}

}  // namespace

bool storeGetBool(const char* key) { return readInRange(key) != 0; }

std::int32_t storeGetInt(const char* key) { return readInRange(key); }

bool storeSetBool(const char* key, bool value) {
  return writeAndFlush([&](eng::KeyValueStore& s) { s.setBool(key, value); });
}

bool storeSetInt(const char* key, std::int32_t value) {
  return writeAndFlush([&](eng::KeyValueStore& s) { s.setInt(key, value); });
}

bool storeRaiseInt(const char* key, std::int32_t value) {
  return writeAndFlush([&](eng::KeyValueStore& s) { s.raiseInt(key, value); });
}

bool storeSeedBool(const char* key, bool value) {
  return writeAndFlush([&](eng::KeyValueStore& s) { s.setIfAbsent(key, Type::Bool, value ? 1 : 0); });
}

bool storeSeedInt(const char* key, std::int32_t value) {
  return writeAndFlush([&](eng::KeyValueStore& s) { s.setIfAbsent(key, Type::Int, value); });
}
