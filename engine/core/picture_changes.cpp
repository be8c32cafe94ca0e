#include "engine/core/picture_changes.h"

namespace eng {
namespace {
std::uint64_t g_pictureChanges = 1;
}

std::uint64_t pictureChanges() { return g_pictureChanges; }

void pictureChanged() { ++g_pictureChanges; }

}  // namespace eng
