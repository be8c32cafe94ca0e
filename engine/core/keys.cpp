/*
 * Translates between input names and engine codes by linear search through two constant tables,
 * one for keys and one for gamepad buttons. Key entries carry their code beside the name, so
 * several names can share one; a button's code comes from its position in the table. The two
 * lookups are separate because a name may be in both: "back" is 6 as a key and 1004 as a button.
 * Nothing here changes after start-up, so calls need no order.
 */
#include "engine/core/keys.h"

#include <array>
#include <cctype>

namespace eng {
namespace {

// The first name of a code is the one it is written with.
constexpr std::array<KeyNameEntry, 14> kKeyNames{{
    {"back", kKeyBack},
    {"Escape", kKeyBack},
    {"Backspace", kKeyBack},
    {"AC Back", kKeyBack},
    {"Return", kKeyEnter},
    {"Keypad Enter", kKeyEnter},
    {"space", kKeySpace},
    {"Tab", kKeyTab},
    {"Shift+Tab", kKeyShiftTab},
    {"Left", kKeyLeft},
    {"Right", kKeyRight},
    {"Up", kKeyUp},
    {"Down", kKeyDown},
    {"h", kKeyH},
}};

// SDL's names of the game controller buttons, in SDL's order (which is our numbering from kPadFirst).
constexpr std::array<std::string_view, kPadButtonCount> kPadNames{"a",
                                                                  "b",
                                                                  "x",
                                                                  "y",
                                                                  "back",
                                                                  "guide",
                                                                  "start",
                                                                  "leftstick",
                                                                  "rightstick",
                                                                  "leftshoulder",
                                                                  "rightshoulder",
                                                                  "dpup",
                                                                  "dpdown",
                                                                  "dpleft",
                                                                  "dpright",
                                                                  "misc1",
                                                                  "paddle1",
                                                                  "paddle2",
                                                                  "paddle3",
                                                                  "paddle4",
                                                                  "touchpad"};

// Equal lengths are established first, so the index into a is also valid for b. The casts matter
// because std::tolower is undefined for negative char values other than EOF.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// The span views a constant with static storage, so callers may keep it.
std::span<const KeyNameEntry> keyNames() { return kKeyNames; }

std::optional<int> keyNamed(std::string_view name) {
  for (const KeyNameEntry& e : keyNames())
    if (sameIgnoringCase(e.name, name)) return e.code;
  return std::nullopt;
}

// Stops at the first entry with the code, so table order decides the result: 66 gives "Return",
// not "Keypad Enter".
std::string keyName(int keyCode) {
  for (const KeyNameEntry& e : keyNames())
    if (e.code == keyCode) return std::string(e.name);
  return {};
}

// Half-open range: 1000 to 1020 are buttons, 1021 is not.
bool isPadButton(int code) { return code >= kPadFirst && code < kPadFirst + kPadButtonCount; }

// "dpleft" is at index 13 and gives 1013, which is kPadDpadLeft; reordering the table would break
// that match.
std::optional<int> padButtonNamed(std::string_view name) {
  for (int i = 0; i < kPadButtonCount; ++i)
    if (sameIgnoringCase(kPadNames[static_cast<std::size_t>(i)], name)) return kPadFirst + i;
  return std::nullopt;
}

// The range check comes before the subtraction, so the table index stays within 0 to 20.
std::string padButtonName(int button) {
  return isPadButton(button) ? std::string(kPadNames[static_cast<std::size_t>(button - kPadFirst)]) : std::string();
}

int keyForPadButton(int button) {
  switch (button) {
    case kPadA:
    case kPadStart: return kKeyEnter;
    case kPadB: return kKeyBack;
    case kPadDpadUp: return kKeyUp;
    case kPadDpadDown: return kKeyDown;
    case kPadDpadLeft: return kKeyLeft;
    case kPadDpadRight: return kKeyRight;
    case kPadRightShoulder: return kKeyTab;
    case kPadLeftShoulder: return kKeyShiftTab;
    // Other codes pass through unchanged, even ones that are no button. kPadBack therefore stays
    // 1004 and does not become the back key.
    default: return button;
  }
}

}  // namespace eng
