#include "engine/core/ref.h"

#include <vector>

namespace eng {
namespace {
std::vector<Ref*>& pool() {
  static std::vector<Ref*> p;
  return p;
}
}  // namespace

void Ref::autorelease() { AutoreleasePool::add(this); }

void AutoreleasePool::add(Ref* r) { pool().push_back(r); }

void AutoreleasePool::drain() {
  // A release may run destructors that autorelease more objects; keep going until the pool is empty.
  while (!pool().empty()) {
    std::vector<Ref*> batch;
    batch.swap(pool());
    for (Ref* r : batch) r->release();
  }
}

std::size_t AutoreleasePool::pending() { return pool().size(); }

}  // namespace eng
