#include <objecttext/extended.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "objecttext/extendedmath.h"
#include "objecttext/wideint.h"

namespace objecttext {

namespace detail {
namespace {  // private to this file

// A binary float format as the rounding sees it: bits of significand, and
// the least and the largest weight its lowest bit may have.
struct TFormat {
  int Precision;
  int MinLsb;
  int MaxLsb;
};
constexpr TFormat kExtended{64, -16445, 16320};
constexpr TFormat kDouble{53, -1074, 971};
constexpr TFormat kSingle{24, -149, 104};

// A rounded magnitude: Significand * 2^Lsb, the significand's top bit set
// unless it is subnormal (Lsb is then the format's least) or zero.
struct TRounded {
  std::uint64_t Significand = 0;
  int Lsb = 0;
  bool Overflow = false;
  std::int8_t Direction = 0;  // 1 rounded up, -1 down, 0 exact
};

bool Bit(TUint128 x, int i) {
  return ((i < 64 ? x.Low >> i : x.High >> (i - 64)) & 1) != 0;
}

// Whether any bit below bit i is set.
bool AnyBelow(TUint128 x, int i) {
  if (i >= 64) return x.Low != 0 || (i > 64 && (x.High << (128 - i)) != 0);
  return i > 0 && (x.Low << (64 - i)) != 0;
}

// Rounds (m + tail) * 2^e to the format, halves to even, where the tail is
// below one unit of m and non-zero when inexact. m is not zero; an inexact
// caller gives more bits than the format keeps, so the tail only ever sits
// below the rounding point.
TRounded Round(TUint128 m, int e, bool inexact, const TFormat& format) {
  const int length = BitLength(m);
  TRounded r;
  r.Lsb = std::max(e + length - format.Precision, format.MinLsb);
  const int drop = r.Lsb - e;
  if (drop <= 0) {
    r.Significand = ShiftLeft(m, -drop).Low;
    r.Direction = inexact ? -1 : 0;
  } else {
    bool half = false, below = inexact;
    if (drop > 128) {
      below = true;
    } else {
      if (drop < 128) r.Significand = ShiftRight(m, drop).Low;
      half = Bit(m, drop - 1);
      below = below || AnyBelow(m, drop - 1);
    }
    r.Direction = half || below ? -1 : 0;
    if (half && (below || (r.Significand & 1) != 0)) {
      r.Direction = 1;
      ++r.Significand;
      const std::uint64_t limit = format.Precision == 64 ? 0 : std::uint64_t{1} << format.Precision;
      if (r.Significand == limit) {  // carried into a new top bit
        r.Significand = std::uint64_t{1} << (format.Precision - 1);
        ++r.Lsb;
      }
    }
  }
  r.Overflow = r.Lsb > format.MaxLsb;
  return r;
}

TExtended Infinity(bool negative) {
  return {TExtended::kLeadingBit, TExtended::kMaxExponent, negative};
}

TExtended Pack(bool negative, const TRounded& r) {
  if (r.Overflow) return Infinity(negative);
  if (r.Significand == 0) return {0, 0, negative, r.Direction};
  const bool normal = (r.Significand >> 63) != 0;
  return {r.Significand, static_cast<std::uint16_t>(normal ? r.Lsb + 16446 : 0), negative,
          r.Direction};
}

// The bits of a double or single from a rounding in its format: the biased
// exponent is the lowest bit's weight plus offset for a normal value, 0 for
// a subnormal one.
std::uint64_t PackBits(bool negative, const TRounded& r, const TFormat& format, int offset,
                       int width) {
  const int fractionBits = format.Precision - 1;
  const std::uint64_t sign = std::uint64_t{negative} << (width - 1);
  const std::uint64_t allOnes = (std::uint64_t{1} << (width - 1 - fractionBits)) - 1;
  if (r.Overflow) return sign | (allOnes << fractionBits);
  if (r.Significand == 0) return sign;
  const bool normal = (r.Significand >> fractionBits) != 0;
  const std::uint64_t biased = normal ? static_cast<std::uint64_t>(r.Lsb + offset) : 0;
  return sign | (biased << fractionBits) |
         (r.Significand & ((std::uint64_t{1} << fractionBits) - 1));
}

// The bits of v in the narrower format; a NaN keeps its sign and the top bits
// of its payload and is quiet.
std::uint64_t Narrow(const TExtended& v, const TFormat& format, int offset, int width) {
  const int fractionBits = format.Precision - 1;
  const std::uint64_t sign = std::uint64_t{v.Negative} << (width - 1);
  if (v.IsNaN()) {
    const std::uint64_t allOnes = (std::uint64_t{1} << (width - 1 - fractionBits)) - 1;
    const std::uint64_t payload = (v.Significand << 1) >> (64 - fractionBits);
    return sign | (allOnes << fractionBits) | payload | (std::uint64_t{1} << (fractionBits - 1));
  }
  TRounded r;
  if (v.IsInfinity()) {
    r.Overflow = true;
  } else if (!v.IsZero()) {
    std::uint64_t m = 0;
    int q = 0;
    Normalize(v, m, q);
    r = Round({0, m}, q, false, format);
  }
  return PackBits(v.Negative, r, format, offset, width);
}

// The bits of the decimal that v was read from, rounded to the narrower
// format: v's Rounding says on which side of v the decimal lies, so that a
// v on a half of the format goes to the decimal's side. Below v the decimal
// is (m - 1 + tail) * 2^q, above it (m + tail) * 2^q, the tail in (0, 1).
std::uint64_t NarrowDecimal(const TExtended& v, const TFormat& format, int offset, int width) {
  if (v.Rounding == 0 || v.IsZero() || v.Exponent == TExtended::kMaxExponent)
    return Narrow(v, format, offset, width);
  std::uint64_t m = 0;
  int q = 0;
  Normalize(v, m, q);
  const TRounded r = Round({0, v.Rounding > 0 ? m - 1 : m}, q, true, format);
  return PackBits(v.Negative, r, format, offset, width);
}

// 5^count, from the powers 5^(2^i) kept once made: a product of a few big
// numbers costs far less than a long run of small steps.
BigUnsigned Pow5(std::int64_t count) {
  static const std::vector<BigUnsigned> squares = [] {
    std::vector<BigUnsigned> p;
    p.emplace_back(5);
    for (int i = 1; i < 15; ++i) p.push_back(p.back() * p.back());  // up to 5^16384
    return p;
  }();
  BigUnsigned result(1);
  for (std::size_t i = 0; count != 0; ++i, count >>= 1) {
    if ((count & 1) == 0) continue;
    result = i < squares.size() ? result * squares[i] : result * Pow5(std::int64_t{1} << i);
  }
  return result;
}

// out = v field by field: a whole-struct copy through a reference may not
// touch the tail padding and so copies in overlapping parts, which stalls the
// store that follows on the fast path.
void Assign(TExtended& out, const TExtended& v) {
  out.Significand = v.Significand;
  out.Exponent = v.Exponent;
  out.Negative = v.Negative;
  out.Rounding = v.Rounding;
}

// Decimal exponents (of the value as 0.ddd * 10^E) beyond which every value
// overflows or rounds to zero: 10^4932 < the largest extended < 10^4933, and
// 10^-4952 lies below half the smallest subnormal, 2^-16446.
constexpr std::int64_t kMaxDecimalExponent = 4933;
constexpr std::int64_t kMinDecimalExponent = -4951;

// The conversion for every other number: trailing zeros taken into the
// exponent, the fast path if that makes it fit, big integers otherwise.
bool GeneralDecimal(bool negative, std::string_view whole, std::string_view fraction,
                    std::int64_t exponent, TExtended& out) {
  // The significant digits are those from the first to the last non-zero one
  // of whole and fraction together; value = digits * 10^k.
  const std::size_t total = whole.size() + fraction.size();
  auto at = [&](std::size_t i) { return i < whole.size() ? whole[i] : fraction[i - whole.size()]; };
  std::size_t first = 0;
  while (first < total && at(first) == '0') ++first;
  if (first == total) {
    out = {0, 0, negative};
    return true;
  }
  std::size_t end = total;
  while (at(end - 1) == '0') --end;
  // Beyond these, any token's digits make no difference to over- or underflow.
  exponent = std::clamp<std::int64_t>(exponent, -1'000'000'000'000, 1'000'000'000'000);
  const std::int64_t k = exponent - static_cast<std::int64_t>(fraction.size()) +
                         static_cast<std::int64_t>(total - end);
  const auto count = static_cast<std::int64_t>(end - first);
  const std::int64_t magnitude = count + k;  // value in [10^(magnitude-1), 10^magnitude)
  if (magnitude > kMaxDecimalExponent) return false;
  if (magnitude < kMinDecimalExponent) {
    out = {0, 0, negative, -1};  // rounded down to zero
    return true;
  }

  if (count <= 19 && k >= -kMaxFastPower && k <= kMaxFastPower) {
    std::uint64_t digits = 0;
    for (std::size_t i = first; i < end; ++i)
      digits = digits * 10 + static_cast<std::uint64_t>(at(i) - '0');
    Assign(out, FastValue(negative, digits, static_cast<int>(k)));
    return true;
  }

  // Slow path: the digits as a big integer, nine at a time.
  BigUnsigned n(0);
  std::uint32_t chunk = 0, scale = 1;
  for (std::size_t i = first; i < end; ++i) {
    chunk = chunk * 10 + static_cast<std::uint32_t>(at(i) - '0');
    scale *= 10;
    if (scale == 1'000'000'000) {
      n.MultiplyAdd(scale, chunk);
      chunk = 0;
      scale = 1;
    }
  }
  if (scale != 1) n.MultiplyAdd(scale, chunk);
  int lowest = 0;
  bool inexact = false;
  if (k >= 0) {
    n = n * Pow5(k);  // 10^k = 5^k * 2^k
    const TUint128 top = n.TopBits(lowest, inexact);
    const TRounded r = Round(top, lowest + static_cast<int>(k), inexact, kExtended);
    if (r.Overflow) return false;
    out = Pack(negative, r);
    return true;
  }
  // digits / 10^j = digits * 2^s / 5^j * 2^-(j+s), s making the quotient at
  // least 68 bits long.
  const std::int64_t j = -k;
  const BigUnsigned divisor = Pow5(j);  // two limbs and more from 5^14
  const int s = std::max(0, 68 + divisor.BitLength() - n.BitLength());
  n.ShiftLeft(s);
  bool cut = false;
  if (divisor.FitsUint64() && divisor.ToUint64() <= 0xFFFFFFFF)
    cut = n.DivideSmall(static_cast<std::uint32_t>(divisor.ToUint64())) != 0;
  else
    cut = n.DivideBig(divisor);
  const TUint128 top = n.TopBits(lowest, inexact);
  const TRounded r = Round(top, lowest - static_cast<int>(j) - s, inexact || cut, kExtended);
  if (r.Overflow) return false;
  out = Pack(negative, r);
  return true;
}

}  // namespace

void Normalize(const TExtended& v, std::uint64_t& m, int& q) {
  if (v.Exponent == 0) {
    const int shift = std::countl_zero(v.Significand);
    m = v.Significand << shift;
    q = kExtended.MinLsb - shift;
  } else {
    m = v.Significand;
    q = v.Exponent - 16446;
  }
}

}  // namespace detail

TExtended TExtended::FromDouble(double v) {
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof v && std::numeric_limits<double>::is_iec559);
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    // A NaN comes out quiet, as the hardware's widening makes it.
    return {fraction == 0 ? kLeadingBit : kLeadingBit | (kLeadingBit >> 1) | (fraction << 11),
            kMaxExponent, negative};
  }
  if (biased == 0) {
    if (fraction == 0) return {0, 0, negative};
    const int shift = std::countl_zero(fraction);  // 12 or more
    return {fraction << shift, static_cast<std::uint16_t>(16446 - 1074 - shift), negative};
  }
  return {(fraction | (std::uint64_t{1} << 52)) << 11, static_cast<std::uint16_t>(biased + 15360),
          negative};
}

double TExtended::NearestDouble() const {
  const std::uint64_t bits = detail::NarrowDecimal(*this, detail::kDouble, 1075, 64);
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float TExtended::NearestSingle() const {
  const auto bits =
      static_cast<std::uint32_t>(detail::NarrowDecimal(*this, detail::kSingle, 150, 32));
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TExtended TExtended::FromInteger(std::int64_t v) {
  if (v == 0) return {};
  const bool negative = v < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
  const int shift = std::countl_zero(magnitude);
  return {magnitude << shift, static_cast<std::uint16_t>(16446 - shift), negative};
}

double TExtended::ToDouble() const {
  double d = 0;
  if (detail::NearestNormalDouble(*this, d)) return d;
  const std::uint64_t bits = detail::Narrow(*this, detail::kDouble, 1075, 64);
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float TExtended::ToSingle() const {
  static_assert(sizeof(float) == sizeof(std::uint32_t) && std::numeric_limits<float>::is_iec559);
  const auto bits = static_cast<std::uint32_t>(detail::Narrow(*this, detail::kSingle, 150, 32));
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool ExtendedFromDecimal(bool negative, std::string_view whole, std::string_view fraction,
                         std::int64_t exponent, TExtended& out) {
  using namespace detail;
  // Most numbers have at most 19 significant digits and a small exponent: one
  // pass over the digits, then the fast path.
  std::uint64_t digits = 0;
  int significant = 0;
  auto take = [&](std::string_view part) {
    for (char c : part) {
      if (significant == 0 && c == '0') continue;
      if (++significant > 19) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  const std::int64_t k = exponent - static_cast<std::int64_t>(fraction.size());
  if (take(whole) && take(fraction) && k >= -kMaxFastPower && k <= kMaxFastPower) {
    Assign(out, FastValue(negative, digits, static_cast<int>(k)));
    return true;
  }
  return GeneralDecimal(negative, whole, fraction, exponent, out);
}

bool ExtendedToCount(const TExtended& v, std::int64_t& count) {
  if (v.Exponent == TExtended::kMaxExponent) return false;
  if (v.IsZero()) {
    count = 0;
    return true;
  }
  std::uint64_t m = 0;
  int q = 0;
  detail::Normalize(v, m, q);
  std::uint64_t r = 0;
  if (q >= 0) {
    // 2^63 or more: only -2^63 itself fits.
    if (!(v.Negative && q == 0 && m == TExtended::kLeadingBit)) return false;
    r = m;
  } else if (q < -64) {
    r = 0;  // below a half
  } else if (q == -64) {
    r = m > TExtended::kLeadingBit ? 1 : 0;  // a half goes to the even 0
  } else {
    const int shift = -q;
    r = m >> shift;
    const std::uint64_t rest = m & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (r & 1) != 0)) ++r;
  }
  if (r > TExtended::kLeadingBit || (r == TExtended::kLeadingBit && !v.Negative)) return false;
  count = v.Negative ? static_cast<std::int64_t>(~r + 1) : static_cast<std::int64_t>(r);
  return true;
}

}  // namespace objecttext
