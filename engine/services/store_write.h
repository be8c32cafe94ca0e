#pragma once
// StoreWrite is one write the game asks of its store, held as a value: a store applies it to the stored
// value inside a transaction, replays it over the stored value while it is not yet saved (so reads answer
// what was written), and applies it again when it retries. Only Set ignores what is stored; the others are
// read-modify-writes and are always applied to the value the storage holds at that moment.
#include <cstdint>
#include <optional>

#include "engine/services/key_value_store.h"

namespace eng {

struct StoreWrite {
  enum class Kind {
    Set,          ///< write `value`
    Raise,        ///< write `value` when the key is missing or reads lower
    SetIfAbsent,  ///< write `value` when the key is missing
    ReplaceIf,    ///< write `value` when the key reads exactly as `seen`
  };
  using Reading = KeyValueStore::Reading;
  using Type = KeyValueStore::Type;

  Kind kind = Kind::Set;
  Type type = Type::Int;
  std::int32_t value = 0;
  Reading seen;  ///< ReplaceIf only

  [[nodiscard]] static StoreWrite set(Type type, std::int32_t value) { return {Kind::Set, type, value, {}}; }
  [[nodiscard]] static StoreWrite raise(std::int32_t value) { return {Kind::Raise, Type::Int, value, {}}; }
  [[nodiscard]] static StoreWrite setIfAbsent(Type type, std::int32_t value) {
    return {Kind::SetIfAbsent, type, value, {}};
  }
  [[nodiscard]] static StoreWrite replaceIf(const Reading& seen, Type type, std::int32_t value) {
    return {Kind::ReplaceIf, type, value, seen};
  }

  /// What the key reads after this write is applied over `current`; nullopt when it leaves the key alone.
  [[nodiscard]] std::optional<Reading> apply(const Reading& current) const;

  friend bool operator==(const StoreWrite&, const StoreWrite&) = default;
};

}  // namespace eng
