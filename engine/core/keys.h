#pragma once
// Keys and gamepad buttons as engine input. Backends turn what the machine reports into these codes at
// the key's (or button's) release, so one press is one event; the dispatcher delivers them in the frame's
// input phase, first to every layer whose key switch is on (the back key's road), then to key listeners,
// top-most first, until one takes the key.
//
// Key names are SDL's own names for those keys (read without regard to case, as SDL reads them), so a
// replay file and a person say the same thing; the back key is also "back". Shift+Tab has no SDL name and
// is "Shift+Tab". Gamepad buttons are named as SDL's game controller names them ("a", "dpleft", ...).
//
// A gamepad reaches the game mostly as the keys a keyboard player would press: A and Start as Return, B as
// the back key, the D-pad as the arrows, the shoulders as Tab and Shift+Tab; its other buttons stay
// buttons of their own (kPadX, kPadY, ...).
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {

// ---- Keys -----------------------------------------------------------------------------------------
/// The back key (Escape, Backspace and the browser's Back on a desktop).
inline constexpr int kKeyBack = 6;
inline constexpr int kKeyUp = 19;
inline constexpr int kKeyDown = 20;
inline constexpr int kKeyLeft = 21;
inline constexpr int kKeyRight = 22;
inline constexpr int kKeyH = 36;
inline constexpr int kKeyTab = 61;
inline constexpr int kKeySpace = 62;
/// Return and the keypad's Enter.
inline constexpr int kKeyEnter = 66;
/// Tab with Shift held.
inline constexpr int kKeyShiftTab = 161;

// ---- Gamepad buttons (kPadFirst + SDL's own numbering of them) ----------------------------------------
inline constexpr int kPadFirst = 1000;
inline constexpr int kPadA = kPadFirst + 0;
inline constexpr int kPadB = kPadFirst + 1;
inline constexpr int kPadX = kPadFirst + 2;
inline constexpr int kPadY = kPadFirst + 3;
inline constexpr int kPadBack = kPadFirst + 4;
inline constexpr int kPadGuide = kPadFirst + 5;
inline constexpr int kPadStart = kPadFirst + 6;
inline constexpr int kPadLeftStick = kPadFirst + 7;
inline constexpr int kPadRightStick = kPadFirst + 8;
inline constexpr int kPadLeftShoulder = kPadFirst + 9;
inline constexpr int kPadRightShoulder = kPadFirst + 10;
inline constexpr int kPadDpadUp = kPadFirst + 11;
inline constexpr int kPadDpadDown = kPadFirst + 12;
inline constexpr int kPadDpadLeft = kPadFirst + 13;
inline constexpr int kPadDpadRight = kPadFirst + 14;
inline constexpr int kPadButtonCount = 21;

/// The engine code of a key name ("Return", "space", "Left", "h", "back", ...); nullopt for a name we do
/// not read.
[[nodiscard]] std::optional<int> keyNamed(std::string_view name);
/// The name a key is written with ("back" for the back key); empty for a code that is no key of ours.
[[nodiscard]] std::string keyName(int keyCode);
/// Every key name we read, each with its code (tests check them against the backend's own table).
struct KeyNameEntry {
  std::string_view name;
  int code;
};
[[nodiscard]] std::span<const KeyNameEntry> keyNames();

/// The engine code of a gamepad button name ("a", "start", "dpleft", ...); nullopt for another name.
[[nodiscard]] std::optional<int> padButtonNamed(std::string_view name);
/// The name of a gamepad button code; empty for a code that is no button.
[[nodiscard]] std::string padButtonName(int button);
[[nodiscard]] bool isPadButton(int code);

/// What a gamepad button arrives as: the key it stands for, or the button itself.
[[nodiscard]] int keyForPadButton(int button);

/// A key listener: onKeyReleased returns true to take the key, so listeners below it get nothing. Asked
/// while its node runs and the dispatcher's switch is on.
struct KeyListener {
  std::function<bool(int keyCode)> onKeyReleased;
  bool enabled = true;
};

}  // namespace eng
