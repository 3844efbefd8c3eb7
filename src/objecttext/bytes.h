// The byte tricks that the lexer, the tree, the property lookup and the
// writers share, each written once: loads and stores of fixed-size words,
// short runs covered by two overlapping words (copied, compared or looked
// at), and the identifier characters. Internal to the library.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include <objecttext/rtl/ascii.h>

namespace objecttext::detail {

// ---- identifier characters ----

// What an identifier is made of, by byte: kIdentStart for a byte that may
// begin one, kIdentChar for one that may stand in one. Derived from
// rtl::IsValidIdent, the definition the class registry checks names by, so
// that the text's identifiers and the registry's names cannot drift apart.
inline constexpr std::uint8_t kIdentStart = 1;
inline constexpr std::uint8_t kIdentChar = 2;
inline constexpr auto kIdentClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char alone[1] = {static_cast<char>(c)};
    const char after[2] = {'_', static_cast<char>(c)};
    std::uint8_t bits = 0;
    if (rtl::IsValidIdent(std::string_view(alone, 1))) bits |= kIdentStart;
    if (rtl::IsValidIdent(std::string_view(after, 2))) bits |= kIdentChar;
    table[static_cast<std::size_t>(c)] = bits;
  }
  return table;
}();

// For a byte or kNone (-1), which is neither.
constexpr bool IsIdentStart(int c) {
  return c >= 0 && c < 256 && (kIdentClass[static_cast<std::size_t>(c)] & kIdentStart) != 0;
}
constexpr bool IsIdentChar(int c) {
  return c >= 0 && c < 256 && (kIdentClass[static_cast<std::size_t>(c)] & kIdentChar) != 0;
}

// ---- words ----

// The sizeof(W) bytes at p as a W, in memory order; W is an unsigned integer
// or TBlock. A copy the compiler turns into one load, needing no alignment.
// (Each template here is declared inline: the compiler inlines a function
// so declared past the size up to which it inlines others. Without it the
// short copy was left a call, and ObjectText_FormatTree took 2.6 % more
// instructions.)
template <class W>
inline W LoadWord(const void* p) noexcept {
  static_assert(std::is_trivially_copyable_v<W>);
  W w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
template <class W>
inline void StoreWord(void* d, const W& w) noexcept {
  std::memcpy(d, &w, sizeof w);
}

// N bytes moved as one: a vector load and store where the CPU has them.
template <std::size_t N>
struct TBlock {
  unsigned char Bytes[N];
};

// ---- short runs: n bytes by two overlapping words ----
//
// The n bytes at p, for n from sizeof(W) to twice that, are covered by the
// first sizeof(W) and the last sizeof(W) of them, which overlap unless n is
// twice sizeof(W): two loads of a fixed size, no loop, no call, and no byte
// read outside the n. Below four bytes, the first, middle and last byte
// cover n from 1 to 3 the same way.

template <class W>
struct TEnds {
  W First;
  W Last;
};

template <class W>
inline TEnds<W> LoadEnds(const void* p, std::size_t n) noexcept {
  assert(n >= sizeof(W) && n <= 2 * sizeof(W));
  return {LoadWord<W>(p), LoadWord<W>(static_cast<const char*>(p) + n - sizeof(W))};
}
template <class W>
inline void StoreEnds(void* d, std::size_t n, const TEnds<W>& ends) noexcept {
  assert(n >= sizeof(W) && n <= 2 * sizeof(W));
  StoreWord(d, ends.First);
  StoreWord(static_cast<char*>(d) + n - sizeof(W), ends.Last);
}

// The first, middle and last of the n bytes at p, n from 1 to 3, in bytes
// 0, 1 and 2 of the result.
inline std::uint32_t LoadFew(const void* p, std::size_t n) noexcept {
  assert(n >= 1 && n <= 3);
  auto byte = [&](std::size_t i) { return std::uint32_t{static_cast<const unsigned char*>(p)[i]}; };
  return byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
}

// Copies n bytes, n at most kMax (at most 64), without a call: a call would
// first sort the count, which for the few bytes of a name or a short string
// costs more than the copy.
template <std::size_t kMax>
inline void CopyShort(void* to, const void* from, std::size_t n) noexcept {
  static_assert(kMax <= 64, "two words of 32 bytes cover at most 64");
  assert(n <= kMax);
  char* const d = static_cast<char*>(to);
  const char* const s = static_cast<const char*>(from);
  auto copy = [&](auto word) {
    using W = decltype(word);
    StoreEnds(d, n, LoadEnds<W>(s, n));
  };
  if constexpr (kMax >= 16) {
    if (n >= 16) {
      if constexpr (kMax > 32)
        if (n > 32) return copy(TBlock<32>{});
      return copy(TBlock<16>{});
    }
  }
  if constexpr (kMax >= 8)
    if (n >= 8) return copy(std::uint64_t{});
  if constexpr (kMax >= 4)
    if (n >= 4) return copy(std::uint32_t{});
  if (n != 0) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

// Whether the n bytes at a and at b are the same, n at most 16.
inline bool SameShort(const char* a, const char* b, std::size_t n) noexcept {
  assert(n <= 16);
  // The last words are loaded only when the first are the same.
  auto same = [&](auto word) {
    using W = decltype(word);
    constexpr std::size_t w = sizeof(W);
    return LoadWord<W>(a) == LoadWord<W>(b) && LoadWord<W>(a + n - w) == LoadWord<W>(b + n - w);
  };
  if (n >= 8) return same(std::uint64_t{});
  if (n >= 4) return same(std::uint32_t{});
  // first, middle and last, each settling the compare as soon as it differs
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

}  // namespace objecttext::detail
