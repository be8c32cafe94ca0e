#include "platform/push_service.h"

#include "engine/core/log.h"

namespace {
struct PushState {
  bool initialised = false;
  bool subscribed = false;
  std::vector<std::string> calls;
};

PushState& state() {
  static PushState s;
  return s;
}
}  // namespace

void PushService::initialise() {
  state().initialised = true;
  state().calls.emplace_back("initialise");
}

void PushService::setSubscription(bool subscribed) {
  state().subscribed = subscribed;
  state().calls.emplace_back(subscribed ? "setSubscription(true)" : "setSubscription(false)");
}

void PushService::requestDeviceIds() {
  state().calls.emplace_back("requestDeviceIds");
  eng::logLine(state().subscribed ? "push: subscribed (stand-in; no device ids)"
                                  : "push: not subscribed (stand-in; no device ids)");
}

bool PushService::initialised() { return state().initialised; }

bool PushService::subscribed() { return state().subscribed; }

const std::vector<std::string>& PushService::calls() { return state().calls; }

void PushService::reset() { state() = PushState{}; }
