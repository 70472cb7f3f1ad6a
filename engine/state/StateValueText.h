#pragma once
// The texts of single values in a state file: numbers with the user's
// decimal separator, whole numbers, True and False.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelma {

// General form with at most 15 significant digits: fixed notation from
// 0.00001 up to 15 integer digits, otherwise mantissa "E" exponent.
std::string FloatToStateText(double Value, std::string_view DecimalSeparator);
// Decimal text with the given separator and an optional exponent; nullopt
// when the whole text is not such a number or lies outside the single range.
std::optional<float> StateTextToFloat(std::string_view Text, std::string_view DecimalSeparator);
// Plain decimal 32-bit integer; nullopt for anything else or out of range.
std::optional<int32_t> StateTextToInt(std::string_view Text);
// "True"/"False" in any case, or a number (non-zero is true).
std::optional<bool> StateTextToBool(std::string_view Text, std::string_view DecimalSeparator);
// The same letters, A to Z in either case.
bool EqualsNoCase(std::string_view A, std::string_view B);

} // namespace quelma
