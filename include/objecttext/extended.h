// The object text's float value: an extended float with a 64-bit significand
// whose leading bit is explicit and a 15-bit exponent. It is the same on every
// platform, whatever the compiler's long double is; all its arithmetic is done
// in integers.
#pragma once

#include <cstdint>

#include <objecttext/export.h>

namespace objecttext {

struct TExtended {
  // Exponent 1 to 32766: the value is Significand * 2^(Exponent - 16446),
  // with the top bit of Significand set. Exponent 0: zero and the subnormal
  // values, Significand * 2^-16445. Exponent 32767: infinity when Significand
  // is exactly 2^63, a NaN otherwise.
  std::uint64_t Significand = 0;
  std::uint16_t Exponent = 0;
  bool Negative = false;
  // Of a value read from a decimal number: 1 when the decimal was rounded up
  // in magnitude to reach it, -1 when down, 0 when it is exact (and for every
  // value made otherwise). It lets NearestDouble and NearestSingle round the
  // decimal itself, not this rounding of it.
  std::int8_t Rounding = 0;

  // The same value, exactly: every double and every 64-bit integer is one.
  OBJECTTEXT_API static TExtended FromDouble(double v);
  OBJECTTEXT_API static TExtended FromInteger(std::int64_t v);

  // The nearest double or single, halves to even; an infinity where the
  // nearest one is beyond the largest finite value.
  OBJECTTEXT_API double ToDouble() const;
  OBJECTTEXT_API float ToSingle() const;
  // The same for the decimal the value was read from, through Rounding: the
  // correctly rounded double or single of that decimal, where rounding this
  // value a second time can land on the wrong side of a half.
  OBJECTTEXT_API double NearestDouble() const;
  OBJECTTEXT_API float NearestSingle() const;

  bool IsNaN() const { return Exponent == kMaxExponent && Significand != kLeadingBit; }
  bool IsInfinity() const { return Exponent == kMaxExponent && Significand == kLeadingBit; }
  bool IsZero() const { return Exponent == 0 && Significand == 0; }

  // Same bits: +0 and -0 differ, a NaN equals the same NaN. Rounding, a
  // note on where the value came from, is no part of it.
  friend bool operator==(const TExtended& a, const TExtended& b) {
    return a.Significand == b.Significand && a.Exponent == b.Exponent && a.Negative == b.Negative;
  }

  static constexpr std::uint16_t kMaxExponent = 0x7FFF;
  static constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
};

}  // namespace objecttext
