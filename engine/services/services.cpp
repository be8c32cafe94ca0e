#include "engine/services/services.h"

#include <cstdio>
#include <cstdlib>

namespace eng {
namespace {
template <typename T>
T& required(T* service, const char* name) {
  if (service == nullptr) {
    // Straight to stderr: the log sink may belong to a test or to a screen that is already gone.
    std::fprintf(stderr, "eng::services().%s() used before a backend installed one\n", name);
    std::fflush(stderr);
    std::abort();
  }
  return *service;
}
}  // namespace

AudioEngine& Services::audio() const { return required(audio_, "audio"); }
KeyValueStore& Services::store() const { return required(store_, "store"); }
Device& Services::device() const { return required(device_, "device"); }
HostBridge& Services::host() const { return required(host_, "host"); }
AssetLocator& Services::assets() const { return required(assets_, "assets"); }

Services& services() {
  static Services instance;
  return instance;
}

}  // namespace eng
