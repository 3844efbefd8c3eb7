// Integer pieces for exact float arithmetic: a 128-bit unsigned value made of
// two 64-bit halves with the few operations the number code needs, and an
// unsigned big integer for the rare long or far-out numbers. Portable C++;
// where the compiler has a 128-bit integer type it does the products,
// otherwise 32-bit halves do.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <objecttext/export.h>

namespace objecttext::detail {

struct TUint128 {
  std::uint64_t High = 0;
  std::uint64_t Low = 0;
};

// a * b in full, through 32-bit halves.
constexpr TUint128 MultiplyPortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
  const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
  const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFF)};
}

// (high * 2^64 + low) / d and its remainder, for high < d so that the
// quotient fits 64 bits: long division in 32-bit digits with a normalised
// divisor, each digit estimated from the top two and corrected at most twice.
constexpr std::uint64_t DividePortable(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                       std::uint64_t& rest) {
  constexpr std::uint64_t b = std::uint64_t{1} << 32;
  const int s = std::countl_zero(d);
  d <<= s;
  const std::uint64_t dHigh = d >> 32, dLow = d & 0xFFFFFFFF;
  const std::uint64_t top = s == 0 ? high : (high << s) | (low >> (64 - s));
  const std::uint64_t shifted = low << s;
  const std::uint64_t u1 = shifted >> 32, u0 = shifted & 0xFFFFFFFF;
  std::uint64_t q1 = top / dHigh, r = top - q1 * dHigh;
  while (q1 >= b || q1 * dLow > b * r + u1) {
    --q1;
    r += dHigh;
    if (r >= b) break;
  }
  const std::uint64_t mid = top * b + u1 - q1 * d;  // modulo 2^64: the true value is below d
  std::uint64_t q0 = mid / dHigh;
  r = mid - q0 * dHigh;
  while (q0 >= b || q0 * dLow > b * r + u0) {
    --q0;
    r += dHigh;
    if (r >= b) break;
  }
  rest = (mid * b + u0 - q0 * d) >> s;
  return q1 * b + q0;
}

// OBJECTTEXT_NO_INT128 takes the portable path on such a compiler too (the
// cross build's tests use it, so that both paths run everywhere).
#if defined(__SIZEOF_INT128__) && !defined(OBJECTTEXT_NO_INT128)
__extension__ typedef unsigned __int128 NativeUint128;

inline TUint128 Multiply(std::uint64_t a, std::uint64_t b) {
  const NativeUint128 p = static_cast<NativeUint128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}
#else
inline TUint128 Multiply(std::uint64_t a, std::uint64_t b) {
  return MultiplyPortable(a, b);
}
#endif

// For a divisor with its top bit set: floor((2^128 - 1) / d) - 2^64, what
// DivideByReciprocal needs.
constexpr std::uint64_t Reciprocal(std::uint64_t d) {
  std::uint64_t rest = 0;
  return DividePortable(~d, ~std::uint64_t{0}, d, rest);
}

// (high * 2^64 + low) / d and its remainder for a divisor with its top bit
// set and high < d, v being its reciprocal: a product and at most two
// corrections instead of a division, for divisors known in advance.
inline std::uint64_t DivideByReciprocal(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                        std::uint64_t v, std::uint64_t& rest) {
  TUint128 q = Multiply(v, high);
  q.Low += low;
  q.High += high + (q.Low < low ? 1 : 0);
  std::uint64_t quotient = q.High + 1;
  std::uint64_t r = low - quotient * d;  // modulo 2^64
  if (r > q.Low) {
    --quotient;
    r += d;
  }
  if (r >= d) {
    ++quotient;
    r -= d;
  }
  rest = r;
  return quotient;
}

// x >> n for 0 <= n < 128.
constexpr TUint128 ShiftRight(TUint128 x, int n) {
  if (n == 0) return x;
  if (n >= 64) return {0, x.High >> (n - 64)};
  return {x.High >> n, (x.Low >> n) | (x.High << (64 - n))};
}

// x << n for 0 <= n < 128.
constexpr TUint128 ShiftLeft(TUint128 x, int n) {
  if (n == 0) return x;
  if (n >= 64) return {x.Low << (n - 64), 0};
  return {(x.High << n) | (x.Low >> (64 - n)), x.Low << n};
}

constexpr int BitLength(TUint128 x) {
  return x.High != 0 ? 128 - std::countl_zero(x.High) : 64 - std::countl_zero(x.Low);
}

// Unsigned big integer in 32-bit limbs, least significant first: multiply by,
// divide by and shift by small amounts, and read the top bits.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint64_t v) {
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }

  bool IsZero() const noexcept { return limbs_.empty(); }

  // Appends a decimal digit: this * 10 + digit.
  void PushDigit(std::uint32_t digit) { MultiplyAdd(10, digit); }

  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (auto& limb : limbs_) {
      std::uint64_t p = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  void MultiplySmall(std::uint32_t factor) { MultiplyAdd(factor, 0); }

  // Floor division; returns the remainder.
  std::uint32_t DivideSmall(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      std::uint64_t cur = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(cur / divisor);
      rest = cur % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
  }

  void ShiftLeft(int bits) {
    if (limbs_.empty() || bits == 0) return;
    const std::size_t whole = static_cast<std::size_t>(bits) / 32;
    const int part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (auto& limb : limbs_) {
        std::uint32_t next = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0);
  }

  // Floor division by 2^bits.
  void ShiftRight(int bits) {
    const std::size_t whole = static_cast<std::size_t>(bits) / 32;
    if (whole >= limbs_.size()) {
      limbs_.clear();
      return;
    }
    limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
    const int part = bits % 32;
    if (part != 0) {
      for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - part) : 0;
        limbs_[i] = (limbs_[i] >> part) | high;
      }
    }
    Trim();
  }

  int BitLength() const noexcept {
    if (limbs_.empty()) return 0;
    return static_cast<int>(limbs_.size() * 32) - std::countl_zero(limbs_.back());
  }

  // The product, schoolbook: the lengths' product in steps.
  friend BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b) {
    BigUnsigned p(0);
    if (a.limbs_.empty() || b.limbs_.empty()) return p;
    p.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        const std::uint64_t t = std::uint64_t{a.limbs_[i]} * b.limbs_[j] + p.limbs_[i + j] + carry;
        p.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      p.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    p.Trim();
    return p;
  }

  // Floor division by a divisor of at least two limbs, in place; returns
  // whether there was a remainder. Long division in 32-bit digits (the
  // divisor normalised, each digit estimated from the top two and corrected),
  // so its cost is the divisor's length times the quotient's.
  bool DivideBig(const BigUnsigned& divisor) {
    const std::vector<std::uint32_t>& v = divisor.limbs_;
    const std::size_t n = v.size(), m = limbs_.size();
    if (m < n) {
      const bool rest = !limbs_.empty();
      limbs_.clear();
      return rest;
    }
    constexpr std::uint64_t b = std::uint64_t{1} << 32;
    const int s = std::countl_zero(v.back());
    std::vector<std::uint32_t> vn(n), un(m + 1), q(m - n + 1);
    for (std::size_t i = n - 1; i > 0; --i)
      vn[i] = (v[i] << s) | static_cast<std::uint32_t>(std::uint64_t{v[i - 1]} >> (32 - s));
    vn[0] = v[0] << s;
    un[m] = static_cast<std::uint32_t>(std::uint64_t{limbs_[m - 1]} >> (32 - s));
    for (std::size_t i = m - 1; i > 0; --i)
      un[i] =
          (limbs_[i] << s) | static_cast<std::uint32_t>(std::uint64_t{limbs_[i - 1]} >> (32 - s));
    un[0] = limbs_[0] << s;
    for (std::size_t j = m - n + 1; j-- > 0;) {
      const std::uint64_t top = (std::uint64_t{un[j + n]} << 32) | un[j + n - 1];
      std::uint64_t qhat = top / vn[n - 1], rhat = top % vn[n - 1];
      while (qhat >= b || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
        --qhat;
        rhat += vn[n - 1];
        if (rhat >= b) break;
      }
      // un[j..j+n] -= qhat * vn, borrowing; one add back when qhat was one too big.
      std::int64_t borrow = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t p = qhat * vn[i];
        const std::int64_t t =
            std::int64_t{un[i + j]} - borrow - static_cast<std::int64_t>(p & 0xFFFFFFFF);
        un[i + j] = static_cast<std::uint32_t>(t);
        borrow = static_cast<std::int64_t>(p >> 32) - (t >> 32);
      }
      const std::int64_t t = std::int64_t{un[j + n]} - borrow;
      un[j + n] = static_cast<std::uint32_t>(t);
      q[j] = static_cast<std::uint32_t>(qhat);
      if (t < 0) {
        --q[j];
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const std::uint64_t sum = std::uint64_t{un[i + j]} + vn[i] + carry;
          un[i + j] = static_cast<std::uint32_t>(sum);
          carry = sum >> 32;
        }
        un[j + n] = static_cast<std::uint32_t>(un[j + n] + carry);
      }
    }
    bool rest = false;
    for (std::size_t i = 0; i < n && !rest; ++i) rest = un[i] != 0;
    limbs_ = std::move(q);
    Trim();
    return rest;
  }

  bool FitsUint64() const noexcept { return limbs_.size() <= 2; }
  std::uint64_t ToUint64() const noexcept {
    std::uint64_t v = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) v = (v << 32) | limbs_[i];
    return v;
  }

  // The top 128 bits (the whole value when shorter), exponent set to the
  // weight of the lowest bit returned and inexact to whether any bit below it
  // is set.
  TUint128 TopBits(int& exponent, bool& inexact) const {
    const int length = BitLength();
    const int drop = length > 128 ? length - 128 : 0;
    TUint128 top;
    inexact = false;
    for (int bit = length - 1; bit >= drop; --bit) {  // at most 128 steps
      top = detail::ShiftLeft(top, 1);
      top.Low |= (limbs_[static_cast<std::size_t>(bit) / 32] >> (bit % 32)) & 1;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(drop) / 32 && !inexact; ++i)
      inexact = limbs_[i] != 0;
    if (!inexact && drop % 32 != 0)
      inexact = (limbs_[static_cast<std::size_t>(drop) / 32] & ((1u << (drop % 32)) - 1)) != 0;
    exponent = drop;
    return top;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

}  // namespace objecttext::detail
