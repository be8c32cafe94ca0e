#pragma once
// Numbers as the README writes them on the command line and in replays: decimal digits with an optional
// minus sign, fraction and exponent ("2", "-3.5", "1e9", "2.5E-3"). Nothing else reads as a number: no hex
// ("0x10", "0x1p4"), no leading or trailing space, no '+' before the number, no "inf" or "nan", no bare "."
// or "5." or ".5".
#include <optional>
#include <string_view>

/// The number `text` writes, or nullopt when it is not written as above or does not fit a finite double.
[[nodiscard]] std::optional<double> parseDecimal(std::string_view text);
