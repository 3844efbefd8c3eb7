// The values of number tokens in object text: integers, and floats converted
// without any locale taking part, then narrowed to the type a suffix asks for.
// Internal to the parser; the written form is numberform's.
#pragma once

#include <cstdint>
#include <string_view>

#include <objecttext/extended.h>

#include "objecttext/extendedmath.h"

namespace objecttext::detail {

// Throws the conversion error for a float token that has no value.
[[noreturn]] void FailFloat(std::string_view text);

// The value of an integer token: decimal with an optional "-", or "$" and at
// most 16 hexadecimal digits as a two's-complement pattern.
std::int64_t IntegerValue(std::string_view text);

// The value of a float token without its suffix: an optional sign, digits,
// optionally "." and digits (a digit or the point must be there), optionally
// an exponent letter, an optional sign and digits (none meaning 0): the
// nearest extended value. Parsed and converted here, exactly, so that no
// locale takes part. Narrowing to the type of a suffix is the extended
// type's own.
OBJECTTEXT_API TExtended FloatValue(std::string_view text);

// A float token's digits as the lexer gathers them while scanning it, when
// the token is "-"? digits ["." digits] (a digit or the point being there)
// with at most 19 digits in all: then Digits holds them exactly and the
// value is Digits * 10^-FractionDigits.
struct TDecimalDigits {
  bool Gathered = false;
  bool Negative = false;
  int FractionDigits = 0;
  std::uint64_t Digits = 0;
};

// FloatValue of the token text, taken from its gathered digits when there
// are some: the same value, since FloatValue of such a text comes down to
// the same digits and the same power of ten.
inline TExtended FloatValue(std::string_view text, const TDecimalDigits& gathered) {
  if (gathered.Gathered)
    return ExtendedFromDigits(gathered.Negative, gathered.Digits, -gathered.FractionDigits);
  return FloatValue(text);
}

}  // namespace objecttext::detail
