/*
 * Converts single values to and from their text in a state file. FloatToStateText lets
 * std::to_chars produce 15 significant digits in scientific form and rebuilds the digits as fixed
 * or E notation with the caller's separator. The parsers trim whitespace, check the syntax by hand
 * and pass std::from_chars only a text with "." as separator, so the C locale never matters.
 * StateTextToBool falls back on StateTextToInt and then StateTextToFloat.
 */
#include "engine/state/StateValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace quelma {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only space, tab, CR and LF count as whitespace.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsSpace(t.front()))
    t.remove_prefix(1);
  while (!t.empty() && IsSpace(t.back()))
    t.remove_suffix(1);
  return t;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace

// Only ASCII A to Z are folded; every other byte must match exactly.
bool EqualsNoCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size())
    return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    char x = A[i], y = B[i];
    if (x >= 'A' && x <= 'Z')
      x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = char(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

std::string FloatToStateText(double Value, std::string_view DecimalSeparator) {
  const std::string_view sep = DecimalSeparator.empty() ? std::string_view(".") : DecimalSeparator;
  // NaN and both zeros give "0", so a negative zero loses its sign.
  if (std::isnan(Value) || Value == 0)
    return "0";
  // The file holds singles: an infinity is written as the largest single.
  if (std::isinf(Value))
    Value = std::copysign(double(std::numeric_limits<float>::max()), Value);

  // 15 significant digits, correctly rounded and independent of the C
  // locale: d.dddddddddddddde[+-]x
  char buf[64];
  // Precision 14 after the point gives 15 significant digits, e.g. 1234.5 becomes
  // "1.23450000000000e+03".
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific, 14);
  std::string digits;
  const char* p = buf;
  // The point is skipped, leaving only the mantissa digits.
  for (; p != res.ptr && *p != 'e'; ++p)
    if (IsDigit(*p))
      digits += *p;
  int exponent = 0;
  if (p != res.ptr) {
    ++p;
    if (p != res.ptr && *p == '+')
      ++p;
    std::from_chars(p, res.ptr, exponent);
  }
  // Trailing zeros go but one digit always stays: "123450000000000" becomes "12345".
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();

  std::string out = Value < 0 ? "-" : "";
  // Fixed notation for exponents -5 to 14.
  if (exponent >= -5 && exponent < 15) {
    if (exponent >= 0) {
      const std::size_t intDigits = std::size_t(exponent) + 1;
      // 1234.5: exponent 3, four integer digits, so "1234", the separator, "5". For 100 the digits
      // are "1" and two zeros are appended.
      if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
      } else {
        out += digits.substr(0, intDigits);
        out += sep;
        out += digits.substr(intDigits);
      }
    } else {
      // 0.00012: exponent -4 gives "0", the separator, three zeros, then "12".
      out += '0';
      out += sep;
      out.append(std::size_t(-exponent - 1), '0');
      out += digits;
    }
  } else {
    // Example: 1.5e-7 gives "1.5E-7" and 1e20 gives "1E20"; std::to_string writes no plus sign.
    out += digits[0];
    if (digits.size() > 1) {
      out += sep;
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return out;
}

// Accepts an optional sign, digits, the separator and more digits, then an optional exponent. At
// least one mantissa digit must appear on either side, so ".5" and "5." pass and "." alone fails.
std::optional<float> StateTextToFloat(std::string_view Text, std::string_view DecimalSeparator) {
  const std::string_view sep = DecimalSeparator.empty() ? std::string_view(".") : DecimalSeparator;
  std::string_view t = Trim(Text);
  std::string plain; // the same number with "." as separator, for from_chars
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  std::size_t mantissaDigits = 0;
  while (!t.empty() && IsDigit(t[0])) {
    plain += t[0];
    t.remove_prefix(1);
    ++mantissaDigits;
  }
  // The separator is matched as a whole string, so it may be longer than one character.
  if (t.substr(0, sep.size()) == sep) {
    t.remove_prefix(sep.size());
    plain += '.';
    while (!t.empty() && IsDigit(t[0])) {
      plain += t[0];
      t.remove_prefix(1);
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0)
    return std::nullopt;
  if (!t.empty() && (t[0] == 'e' || t[0] == 'E')) {
    t.remove_prefix(1);
    plain += 'e';
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
      plain += t[0];
      t.remove_prefix(1);
    }
    std::size_t expDigits = 0;
    while (!t.empty() && IsDigit(t[0])) {
      plain += t[0];
      t.remove_prefix(1);
      ++expDigits;
    }
    // An exponent sign with no digits, as in "1e" or "1e+", is rejected.
    if (expDigits == 0)
      return std::nullopt;
  }
  if (!t.empty())
    return std::nullopt;
  // ".5" becomes "0.5" before it is handed to from_chars.
  if (plain[0] == '.')
    plain.insert(plain.begin(), '0');

  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // plain carries no sign here. A negative exponent means underflow and gives a zero with the
  // parsed sign. Any other out-of-range result is an overflow.
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is no single at all.
    const auto e = plain.find('e');
    if (e != std::string::npos && plain[e + 1] == '-')
      return negative ? -0.0f : 0.0f;
    return std::nullopt;
  }
  if (ec != std::errc() || end != plain.data() + plain.size())
    return std::nullopt;
  // A value that fits a double but not a single, such as 1e39, becomes infinite here and is
  // rejected.
  const float f = float(negative ? -value : value);
  if (!std::isfinite(f))
    return std::nullopt;
  return f;
}

// Only a sign and decimal digits are accepted, with no separator or exponent.
std::optional<int32_t> StateTextToInt(std::string_view Text) {
  std::string_view t = Trim(Text);
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !std::all_of(t.begin(), t.end(), IsDigit))
    return std::nullopt;
  int64_t v = 0;
  for (char c : t) {
    v = v * 10 + (c - '0');
    // Stopping once above 2^31 keeps long digit strings from overflowing int64_t. 2^31 itself
    // still passes, so "-2147483648" is accepted.
    if (v > int64_t(1) << 31)
      return std::nullopt;
  }
  if (negative)
    v = -v;
  // The positive 2147483648 that passed the loop is rejected here.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return int32_t(v);
}

// Tried in order: the words, then an integer, then a float. With separator ",", "2" and "0,5" are
// true, and "0" and "0,0" are false.
std::optional<bool> StateTextToBool(std::string_view Text, std::string_view DecimalSeparator) {
  const std::string_view t = Trim(Text);
  if (EqualsNoCase(t, "true"))
    return true;
  if (EqualsNoCase(t, "false"))
    return false;
  if (auto i = StateTextToInt(t))
    return *i != 0;
  if (auto f = StateTextToFloat(t, DecimalSeparator))
    return *f != 0;
  return std::nullopt;
}

} // namespace quelma
