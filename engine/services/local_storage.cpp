/*
 * Gives the WebStore access to the page's localStorage through one embedded JavaScript function,
 * which picks the operation by name and answers with a string or null. LocalStorage turns those
 * answers into C++ values, and openLocalStorageStore hands one to openWebStore along with a random
 * writer name. The storage calls are synchronous, so a write has been taken or refused by the time
 * set returns.
 */
#include "engine/services/local_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/services/web_store.h"

namespace eng {
namespace {

// Every call catches what the browser throws: storage switched off (SecurityError), the quota.
// Strings handed back are malloc'd and freed by the caller; null means "none".
// clang-format off
EM_JS(char*, marblesort_ls_call, (const char* what, const char* key, const char* value), {
  var text = function(s) {
    // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte.
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  };
  var op = UTF8ToString(what);
  try {
    // Merely reading this property can throw when storage is switched off, so it must stand inside
    // the try.
    var ls = window.localStorage;
    // Runs once per page, so that a change is counted by one listener only. Browsers send the
    // storage event to other pages, not to the one that wrote, so this page's own writes leave the
    // version alone.
    if (!Module.marblesortStorageWatch) {
      Module.marblesortStorageVersion = 0;
      // Another tab wrote: the store reads the storage again before its next answer.
      window.addEventListener('storage', function() { Module.marblesortStorageVersion++; });
      Module.marblesortStorageWatch = true;
    }
    if (op === 'get') {
      var v = ls.getItem(UTF8ToString(key));
      // A missing key answers null, while a stored empty string answers an empty string.
      return v === null ? 0 : text(v);
    }
    if (op === 'set') { ls.setItem(UTF8ToString(key), UTF8ToString(value)); return 0; }
    if (op === 'remove') { ls.removeItem(UTF8ToString(key)); return 0; }
    if (op === 'keys') {
      var prefix = UTF8ToString(key), out = [];
      for (var i = 0; i < ls.length; i++) {
        var k = ls.key(i);
        if (k !== null && k.startsWith(prefix)) out.push(k);
      }
      return text(JSON.stringify(out));
    }
    if (op === 'version') return text(String(Module.marblesortStorageVersion));
    // The value read does not matter; the call is there to throw if storage is refused.
    if (op === 'check') { ls.getItem('marblesort/'); return 0; }
    if (op === 'writer') {
      // Two random 32-bit numbers in base 36 make a name of at most 14 characters.
      var r = new Uint32Array(2);
      crypto.getRandomValues(r);
      return text(r[0].toString(36) + r[1].toString(36));
    }
    return 0;
  } catch (e) {
    // Only set and check may answer with the error, because text from the other operations would
    // be taken for a result. Their failures look like no answer.
    return (op === 'set' || op === 'check') ? text(String(e && e.name ? e.name + ': ' + e.message : e)) : 0;
  }
});
// clang-format on

std::optional<std::string> call(const char* what, const std::string& key = {}, const std::string& value = {}) {
  char* p = marblesort_ls_call(what, key.c_str(), value.c_str());
  if (p == nullptr) return std::nullopt;
  std::string s(p);
  std::free(p);
  return s;
}

class LocalStorage final : public BrowserStorage {
 public:
  [[nodiscard]] std::optional<std::string> get(const std::string& key) const override { return call("get", key); }
  std::string set(const std::string& key, const std::string& value) override {
    // No answer means the value was stored, which callers see as an empty string.
    return call("set", key, value).value_or("");
  }
  void remove(const std::string& key) override { call("remove", key); }
  [[nodiscard]] std::vector<std::string> keys(const std::string& prefix) const override {
    // A failed listing reads as an empty one, and parsing does not throw.
    const nlohmann::json j = nlohmann::json::parse(call("keys", prefix).value_or("[]"), nullptr, false);
    std::vector<std::string> out;
    if (j.is_array())
      for (const auto& k : j)
        if (k.is_string()) out.push_back(k.get<std::string>());
    return out;
  }
  [[nodiscard]] std::uint64_t version() const override {
    return std::strtoull(call("version").value_or("0").c_str(), nullptr, 10);
  }
  [[nodiscard]] double nowMs() const override {
    return EM_ASM_DOUBLE({ return Date.now(); });
  }
  [[nodiscard]] std::string unavailable() const override { return call("check").value_or(""); }
};

}  // namespace

StoreOpening openLocalStorageStore() {
  WebStoreOptions o;
  o.writer = call("writer").value_or("");
  o.name = "the browser's localStorage";
  return {openWebStore(std::make_unique<LocalStorage>(), std::move(o)), {}};
}

}  // namespace eng
