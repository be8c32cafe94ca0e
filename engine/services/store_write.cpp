#include "engine/services/store_write.h"

namespace eng {

std::optional<StoreWrite::Reading> StoreWrite::apply(const Reading& current) const {
  const Reading written{true, type, value, true};
  switch (kind) {
    case Kind::Set: return written;
    case Kind::Raise:
      // Compared with what the game reads, so a value it reads as higher (even an odd one) is never lowered.
      if (current.present && current.value >= value) return std::nullopt;
      return written;
    case Kind::SetIfAbsent:
      if (current.present) return std::nullopt;
      return written;
    case Kind::ReplaceIf:
      if (current != seen) return std::nullopt;
      return written;
  }
  return std::nullopt;
}

}  // namespace eng
