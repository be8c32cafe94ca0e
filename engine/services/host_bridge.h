#pragma once
// HostBridge stands in for the phone's static host methods (the Java side of the app): the game calls
// them by class name, method name and JNI-style signature, e.g. ("org/marblesort/AppActivity",
// "exitpopup", "()V") or with "(Ljava/lang/String;)V" and one string argument. Platform code registers
// the handlers it can serve; a call to anything else is skipped silently, as a missing host method is
// on a phone without that feature. Every attempt is remembered for tests and the state dump: found
// ones in calls(), unknown ones in missed(), each counted with a window of the recent ones (a long
// session stays flat). The bridge owns its handlers and records.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/recent_record.h"

namespace eng {

class HostBridge {
 public:
  /// A host method body; receives the call's string arguments (as many as the signature declares).
  using Handler = std::function<void(const std::vector<std::string>& args)>;

  /// One call attempt as it arrived.
  struct Call {
    std::string className;          ///< e.g. "org/marblesort/AppActivity".
    std::string method;             ///< e.g. "exitpopup".
    std::string signature;          ///< e.g. "()V".
    std::vector<std::string> args;  ///< The arguments passed.
    friend bool operator==(const Call&, const Call&) = default;
  };

  /// Makes (cls, name, sig) callable; registering the same triple again replaces its handler.
  void registerMethod(std::string cls, std::string name, std::string sig, Handler handler);
  /// True when (cls, name, sig) has a handler.
  [[nodiscard]] bool hasMethod(std::string_view cls, std::string_view name, std::string_view sig) const;
  /// Runs the handler of (cls, name, sig) and returns true. Returns false without running anything when
  /// no handler is registered (recorded in missed(), no log) or when `args` does not match the number of
  /// parameters the signature declares (recorded in calls(), one log line: that is a bug in the caller).
  bool call(std::string_view cls, std::string_view name, std::string_view sig,
            const std::vector<std::string>& args = {});

  /// The recent calls that found a handler, oldest first (recorded before the handler runs; see
  /// RecentRecord), and how many there were.
  [[nodiscard]] const std::vector<Call>& calls() const { return calls_.recent(); }
  [[nodiscard]] std::uint64_t callCount() const { return calls_.count(); }
  /// The recent calls that found no handler, oldest first, and how many there were.
  [[nodiscard]] const std::vector<Call>& missed() const { return missed_.recent(); }
  [[nodiscard]] std::uint64_t missedCount() const { return missed_.count(); }
  /// Drops both records; handlers stay registered.
  void clearRecords();

 private:
  struct Method {
    std::string cls, name, sig;
    Handler handler;
  };
  [[nodiscard]] const Method* find(std::string_view cls, std::string_view name, std::string_view sig) const;

  std::vector<Method> methods_;  // a dozen at most, so a linear search beats a map
  RecentRecord<Call> calls_;
  RecentRecord<Call> missed_;
};

}  // namespace eng
