/*
 * Turns each typed setter into a StoreWrite and passes it to the implementation's virtual write,
 * so every kind of change takes the same path.
 */
#include "engine/services/key_value_store.h"

#include "engine/services/store_write.h"

namespace eng {

bool KeyValueStore::setBool(std::string_view key, bool value) {
  return write(key, StoreWrite::set(Type::Bool, value ? 1 : 0));
}

bool KeyValueStore::setInt(std::string_view key, std::int32_t value) {
  return write(key, StoreWrite::set(Type::Int, value));
}

bool KeyValueStore::raiseInt(std::string_view key, std::int32_t value) { return write(key, StoreWrite::raise(value)); }

bool KeyValueStore::setIfAbsent(std::string_view key, Type type, std::int32_t value) {
  // Any nonzero bool is passed on as 1, so 5 given as Bool becomes 1; ints pass unchanged.
  return write(key, StoreWrite::setIfAbsent(type, type == Type::Bool ? (value != 0 ? 1 : 0) : value));
}

bool KeyValueStore::replaceIf(std::string_view key, const Reading& seen, Type type, std::int32_t value) {
  return write(key, StoreWrite::replaceIf(seen, type, type == Type::Bool ? (value != 0 ? 1 : 0) : value));
}

}  // namespace eng
