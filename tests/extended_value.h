// Test values for the extended float written as long double literals. Where
// long double is the 80-bit x86 type (x86-64) the literal is the value, bit
// for bit; elsewhere it is rounded to the 64-bit significand, which is exact
// for every literal the tests use except those that name the 80-bit type's
// own limits, and those tests say so.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <objecttext/extended.h>

#if (defined(__x86_64__) || defined(_M_X64)) && LDBL_MANT_DIG == 64
#define OBJECTTEXT_TEST_HARDWARE_EXTENDED 1
#else
#define OBJECTTEXT_TEST_HARDWARE_EXTENDED 0
#endif

namespace testvalues {

inline constexpr bool kHardwareExtended = OBJECTTEXT_TEST_HARDWARE_EXTENDED != 0;

inline objecttext::TExtended Ext(long double v) {
  objecttext::TExtended x;
#if OBJECTTEXT_TEST_HARDWARE_EXTENDED
  std::uint16_t signExponent = 0;
  std::memcpy(&x.Significand, &v, 8);
  std::memcpy(&signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
  x.Exponent = signExponent & 0x7FFF;
  x.Negative = (signExponent >> 15) != 0;
#else
  using objecttext::TExtended;
  x.Negative = std::signbit(v);
  v = std::fabs(v);
  if (std::isnan(v))
    return {TExtended::kLeadingBit | (TExtended::kLeadingBit >> 1), 0x7FFF, x.Negative};
  if (std::isinf(v)) return {TExtended::kLeadingBit, 0x7FFF, x.Negative};
  if (v == 0) return x;
  int e = 0;
  std::frexp(v, &e);  // v in [2^(e-1), 2^e)
  // 64 bits, fewer below the normal range, rounded to nearest.
  int lsb = e - 64 > -16445 ? e - 64 : -16445;
  long double sig = std::nearbyint(std::ldexp(v, -lsb));
  if (sig == 0x1p64L) {
    sig = 0x1p63L;
    ++lsb;
  }
  if (lsb > 16320) return {TExtended::kLeadingBit, 0x7FFF, x.Negative};
  x.Significand = static_cast<std::uint64_t>(sig);
  x.Exponent = (x.Significand >> 63) != 0 ? static_cast<std::uint16_t>(lsb + 16446) : 0;
#endif
  return x;
}

#if OBJECTTEXT_TEST_HARDWARE_EXTENDED
inline long double Hardware(const objecttext::TExtended& x) {
  long double v = 0;
  const auto signExponent = static_cast<std::uint16_t>(x.Exponent | (x.Negative ? 0x8000 : 0));
  std::memcpy(&v, &x.Significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &signExponent, 2);
  return v;
}
#endif

}  // namespace testvalues
