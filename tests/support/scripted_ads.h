#pragma once
// ScriptedAds: an ad service driven by hand. The test decides which placements are available and fires
// the listener's events itself; every call the game makes is recorded in order as (operation, placement)
// (isAvailable included, every time). Events go to the listener last set, read at the moment they are
// fired, as the real network does.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_service.h"

class ScriptedAds : public AdService {
 public:
  using Call = std::pair<std::string, std::string>;

  // ---- AdService -----------------------------------------------------------------------------------------
  void initialise() override { calls_.emplace_back("initialise", ""); }
  void cache(const std::string& p) override { calls_.emplace_back("cache", p); }
  void show(const std::string& p) override {
    calls_.emplace_back("show", p);
    if (available_.count(p)) shown_.push_back(p);
  }
  void hide(const std::string& p) override { calls_.emplace_back("hide", p); }
  bool isAvailable(const std::string& p) override {
    calls_.emplace_back("isAvailable", p);
    return available_.count(p) != 0;
  }
  void setListener(AdListener* l) override {
    calls_.emplace_back("setListener", "");
    listener_ = l;
  }

  // ---- The test's side -----------------------------------------------------------------------------------
  void setAvailable(const std::string& p, bool on = true) {
    if (on)
      available_.insert(p);
    else
      available_.erase(p);
  }
  [[nodiscard]] AdListener* listener() const { return listener_; }
  /// Every call in order.
  [[nodiscard]] const std::vector<Call>& calls() const { return calls_; }
  /// Only the calls of one operation, in order (their placements).
  [[nodiscard]] std::vector<std::string> placementsOf(const std::string& operation) const {
    std::vector<std::string> out;
    for (const auto& [op, p] : calls_)
      if (op == operation) out.push_back(p);
    return out;
  }
  /// Placements that were available when show() was called for them.
  [[nodiscard]] const std::vector<std::string>& shown() const { return shown_; }
  void clearCalls() { calls_.clear(); }

  // Events, delivered at once to the current listener (nothing when none is set).
  void fireReceived(const std::string& p) {
    if (listener_) listener_->onAdReceived(p);
  }
  void fireFailed(const std::string& p, const std::string& error) {
    if (listener_) listener_->onAdFailedToLoad(p, error);
  }
  void fireWillPresent(const std::string& p) {
    if (listener_) listener_->onFullScreenAdWillPresent(p);
  }
  void fireDismissed(const std::string& p) {
    if (listener_) listener_->onFullScreenAdDismissed(p);
  }
  void fireWillDismiss(const std::string& p) {
    if (listener_) listener_->onFullScreenAdWillDismiss(p);
  }
  void fireLeave(const std::string& p) {
    if (listener_) listener_->onLeaveApplication(p);
  }
  void fireReward(const std::string& p, const std::string& reward = "coins", double amount = 1.0) {
    if (listener_) listener_->onRewardGranted(p, reward, amount);
  }
  /// The close of a full-screen ad as the network sends it: about to be dismissed, then dismissed.
  void fireClose(const std::string& p) {
    fireWillDismiss(p);
    fireDismissed(p);
  }

 private:
  AdListener* listener_ = nullptr;
  std::set<std::string> available_;
  std::vector<std::string> shown_;
  std::vector<Call> calls_;
};
