// Exact conversions of the extended float that the number reading and the
// number form build on.
#pragma once

#include <cstdint>
#include <string_view>

#include <objecttext/export.h>
#include <objecttext/extended.h>

namespace objecttext {

// The nearest extended value (halves to even, subnormals and zero below the
// normal range) of the decimal number whole.fraction * 10^exponent, whole and
// fraction being digits only, either or both empty. False when the nearest
// value would be beyond the largest finite one.
OBJECTTEXT_API bool ExtendedFromDecimal(bool negative, std::string_view whole,
                                        std::string_view fraction, std::int64_t exponent,
                                        TExtended& out);

// The nearest extended value of digits * 10^k, for |k| <= 27 (any digits):
// the short path of ExtendedFromDecimal, for callers that have the digits.
OBJECTTEXT_API TExtended ExtendedFromDigits(bool negative, std::uint64_t digits, int k);

// v rounded to a whole number, halves to even, as a count; false when that is
// outside the signed 64-bit range (or v is not finite).
OBJECTTEXT_API bool ExtendedToCount(const TExtended& v, std::int64_t& count);

namespace detail {

// A finite non-zero magnitude as m * 2^q with the top bit of m set.
void Normalize(const TExtended& v, std::uint64_t& m, int& q);

}  // namespace detail
}  // namespace objecttext
