/*
 * Holds two process-wide counters, advanced without locking, which callers compare with a count
 * saved earlier.
 */
#include "engine/core/picture_changes.h"

namespace eng {
namespace {
std::uint64_t g_pictureChanges = 1;
// Starting at 1 keeps it from matching a new KeptOverlay, whose stamp is 0.
std::uint64_t g_overlayChanges = 1;
}  // namespace

std::uint64_t pictureChanges() { return g_pictureChanges; }

void pictureChanged() { ++g_pictureChanges; }

std::uint64_t overlayChanges() { return g_overlayChanges; }

void overlayChanged() {
  ++g_overlayChanges;
  pictureChanged();
}

}  // namespace eng
