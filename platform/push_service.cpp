/*
 * Routes push calls through one pointer that never stays null: a do-nothing object fills in
 * whenever no service is installed.
 */
#include "platform/push_service.h"

namespace {
class NoPush : public PushService {
 public:
  void initialise() override {}
  void setSubscription(bool) override {}
  void requestDeviceIds() override {}
};

NoPush g_none;
PushService* g_service = &g_none;
}  // namespace

PushService& PushService::instance() { return *g_service; }

void PushService::install(PushService* service) { g_service = service ? service : &g_none; }
