/*
 * Routes the game's calls to handlers registered under an exact class, name and signature. call
 * looks the three up through find, files the attempt in calls_ or missed_, compares the argument
 * count with the signature, and only then runs the handler.
 */
#include "engine/services/host_bridge.h"

#include <optional>

#include "engine/core/log.h"

namespace eng {
namespace {

// Counts the parameters of a JNI method descriptor such as "(Ljava/lang/String;I)V"; nullopt when the
// descriptor does not parse, in which case the caller's argument count is not checked.
std::optional<std::size_t> parameterCount(std::string_view sig) {
  if (sig.empty() || sig.front() != '(') return std::nullopt;
  std::size_t count = 0;
  std::size_t i = 1;
  // Array brackets belong to the type after them, so "([[ILjava/lang/String;)V" counts 2. The
  // return type after ')' is not looked at.
  while (i < sig.size() && sig[i] != ')') {
    while (i < sig.size() && sig[i] == '[') ++i;
    if (i >= sig.size()) return std::nullopt;
    if (sig[i] == 'L') {
      const std::size_t end = sig.find(';', i);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 1;
    } else if (std::string_view("ZBCSIJFD").find(sig[i]) != std::string_view::npos) {
      ++i;
    } else {
      return std::nullopt;
    }
    ++count;
  }
  if (i >= sig.size()) return std::nullopt;
  return count;
}

}  // namespace

void HostBridge::registerMethod(std::string cls, std::string name, std::string sig, Handler handler) {
  // Replacing in place keeps every triple unique, so find can stop at its first match.
  for (Method& m : methods_) {
    if (m.cls == cls && m.name == name && m.sig == sig) {
      m.handler = std::move(handler);
      return;
    }
  }
  methods_.push_back({std::move(cls), std::move(name), std::move(sig), std::move(handler)});
}

const HostBridge::Method* HostBridge::find(std::string_view cls, std::string_view name, std::string_view sig) const {
  for (const Method& m : methods_) {
    // An entry with an empty handler counts as not registered; invoking an empty std::function
    // would throw.
    if (m.cls == cls && m.name == name && m.sig == sig && m.handler) return &m;
  }
  return nullptr;
}

bool HostBridge::hasMethod(std::string_view cls, std::string_view name, std::string_view sig) const {
  return find(cls, name, sig) != nullptr;
}

bool HostBridge::call(std::string_view cls, std::string_view name, std::string_view sig,
                      const std::vector<std::string>& args) {
  Call record{std::string(cls), std::string(name), std::string(sig), args};
  const Method* m = find(cls, name, sig);
  if (m == nullptr) {
    missed_.push(std::move(record));
    return false;
  }
  // Recorded before the handler runs, so calls the handler makes itself are listed after this one.
  calls_.push(std::move(record));
  if (const auto expected = parameterCount(sig); expected && *expected != args.size()) {
    logErrorf("host: %.*s.%.*s%.*s called with %zu arguments, expected %zu; skipped", static_cast<int>(cls.size()),
              cls.data(), static_cast<int>(name.size()), name.data(), static_cast<int>(sig.size()), sig.data(),
              args.size(), *expected);
    return false;
  }
  // Copy the handler: it may register methods and so move the one it runs from.
  const Handler handler = m->handler;
  handler(args);
  return true;
}

void HostBridge::clearRecords() {
  calls_.clear();
  missed_.clear();
}

}  // namespace eng
