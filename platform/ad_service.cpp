#include "platform/ad_service.h"

namespace {
// Serves nothing: every placement is unavailable and every show does nothing.
class NoAds : public AdService {
 public:
  void initialise() override {}
  void cache(const std::string&) override {}
  void show(const std::string&) override {}
  void hide(const std::string&) override {}
  bool isAvailable(const std::string&) override { return false; }
  void setListener(AdListener*) override {}
};

NoAds g_none;
AdService* g_service = &g_none;
}  // namespace

AdService& AdService::instance() { return *g_service; }

void AdService::install(AdService* service) { g_service = service ? service : &g_none; }
