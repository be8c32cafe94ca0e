#include "shell/store_keys.h"

#include "engine/services/key_value_store.h"
#include "engine/services/services.h"

bool storeGetBool(const char* key) { return eng::services().store().getBool(key); }

std::int32_t storeGetInt(const char* key) { return eng::services().store().getInt(key); }

void storeSetBool(const char* key, bool value) {
  auto& s = eng::services().store();
  s.setBool(key, value);
  s.flush();
}

void storeSetInt(const char* key, std::int32_t value) {
  auto& s = eng::services().store();
  s.setInt(key, value);
  s.flush();
}
