/*
 * Carries the store's requests to the page's JavaScript through one C function that takes an
 * operation name, a key and a value, and turns its answers, plain text or JSON, back into C++
 * values. PageStorage offers these operations to the WebStore as a BrowserStorage.
 * openBrowserStore first reads the page's state to log which storage is in use, then asks for a
 * writer name and hands a new PageStorage to openWebStore.
 */
#include "engine/services/browser_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/web_store.h"

extern "C" char* marblesort_storage_call(const char* what, const char* key, const char* value);

namespace eng {
namespace {

using json = nlohmann::json;

// The page answers with a malloc'd string, copied and freed here. A null pointer becomes nullopt,
// so an empty answer stays distinct from no answer.
std::optional<std::string> call(const char* what, const std::string& key = {}, const std::string& value = {}) {
  char* p = marblesort_storage_call(what, key.c_str(), value.c_str());
  if (p == nullptr) return std::nullopt;
  std::string s(p);
  std::free(p);
  return s;
}

// No answer parses as JSON null, and malformed text gives a discarded value instead of an
// exception. Neither is an array or an object, so callers test the type before reading.
json callJson(const char* what, const std::string& key = {}) {
  return json::parse(call(what, key).value_or("null"), nullptr, false);
}

// The browser's own words go to the log (once each); the player hears plain ones.
std::string refusal(const std::string& name, const std::string& message) {
  logErrorf("store: the browser refused to store the save: %s%s%s", name.c_str(), message.empty() ? "" : ": ",
            message.c_str());
  return refusalInPlainWords(name);
}

class PageStorage final : public BrowserStorage {
 public:
  [[nodiscard]] std::optional<std::string> get(const std::string& key) const override { return call("get", key); }
  std::string set(const std::string& key, const std::string& value) override {
    // An answer means failure here; none means the value was taken, returned as an empty string. A
    // failure should be a JSON pair of error name and message, but any other shape still reports a
    // refusal.
    const std::optional<std::string> failed = call("set", key, value);
    if (!failed) return {};
    const json j = json::parse(*failed, nullptr, false);
    return j.is_array() && j.size() == 2 && j[0].is_string() && j[1].is_string()
               ? refusal(j[0].get<std::string>(), j[1].get<std::string>())
               : refusalInPlainWords({});
  }
  void remove(const std::string& key) override { call("remove", key); }
  [[nodiscard]] std::vector<std::string> keys(const std::string& prefix) const override {
    const json j = callJson("keys", prefix);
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
  [[nodiscard]] std::string unavailable() const override {
    const json s = callJson("state");
    // Only an object whose mode is empty or missing counts as unavailable.
    if (!s.is_object() || s.value("mode", "") != "") return {};
    return refusal("Unavailable", s.value("why", ""));
  }
  std::uint64_t commit() override { return std::strtoull(call("commit").value_or("0").c_str(), nullptr, 10); }
  std::vector<Outcome> outcomes() override {
    std::vector<Outcome> out;
    const json j = callJson("outcomes");
    if (!j.is_array()) return out;
    for (const auto& a : j) {
      // An entry is a number, an error name and a message; other shapes are skipped. An empty name
      // means success, so [7,"",""] becomes 7 with an empty error.
      if (!a.is_array() || a.size() != 3 || !a[0].is_number_unsigned() || !a[1].is_string() || !a[2].is_string())
        continue;
      const std::string name = a[1].get<std::string>();
      out.push_back({a[0].get<std::uint64_t>(), name.empty() ? "" : refusal(name, a[2].get<std::string>())});
    }
    return out;
  }
};

}  // namespace

StoreOpening openBrowserStore() {
  const json state = callJson("state");
  if (state.is_object()) {
    const std::string mode = state.value("mode", "");
    if (mode == "localStorage")
      logWarningf("store: IndexedDB cannot be used (%s): the save is kept in localStorage",
                  state.value("fallback", "").c_str());
    if (const int carried = state.value("carried", 0); carried > 0)
      logf("store: %d entr%s of an earlier save carried over from localStorage", carried, carried == 1 ? "y" : "ies");
  }
  WebStoreOptions o;
  o.writer = call("writer").value_or("");
  o.name = "this browser";
  return {openWebStore(std::make_unique<PageStorage>(), std::move(o)), {}};
}

}  // namespace eng
