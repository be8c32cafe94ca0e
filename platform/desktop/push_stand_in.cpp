/*
 * Keeps a log of the requests it receives and the latest subscription choice; that choice picks
 * which line requestDeviceIds() writes, and without a call it is unsubscribed.
 */
#include "platform/desktop/push_stand_in.h"

#include "engine/core/log.h"

void PushStandIn::initialise() {
  initialised_ = true;
  calls_.emplace_back("initialise");
}

void PushStandIn::setSubscription(bool subscribed) {
  subscribed_ = subscribed;
  calls_.emplace_back(subscribed ? "setSubscription(true)" : "setSubscription(false)");
}

void PushStandIn::requestDeviceIds() {
  calls_.emplace_back("requestDeviceIds");
  eng::logLine(subscribed_ ? "push: subscribed (stand-in; no device ids)"
                           : "push: not subscribed (stand-in; no device ids)");
}
