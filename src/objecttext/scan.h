// The lexer's character runs, found many bytes at a time: blanks (with the
// line feeds among them), spaces alone, the inside of a quoted run, and an
// identifier; the writer's one: the bytes a string writes between
// apostrophes; a number's digits: the two runs of its first 16 bytes,
// and the value of up to 16 of them; and one step that joins two runs:
// the indentation at the start of a line and the identifier after it,
// from 16 bytes.
// Each run comes in two versions with the same results: a plain one of table
// loops, and a wide one that looks at 16 bytes per step where the compiler
// offers the CPU's vector instructions (SSE2 on x86-64, NEON on ARM64). The
// lexer calls the names in objecttext::scan, which pick the wide version when
// there is one (a build with OBJECTTEXT_PLAIN_SCAN defined uses the plain
// version throughout); tests call both versions on the same inputs.
// OBJECTTEXT_SCAN_WIDE is defined when there is a wide version.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "objecttext/bytes.h"

#if defined(OBJECTTEXT_PLAIN_SCAN)
#elif defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define OBJECTTEXT_SCAN_SSE2 1
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#define OBJECTTEXT_SCAN_NEON 1
#endif

namespace objecttext::scan {

// Where a run of blanks ends, how many line feeds it holds, and where the
// line after the last of them begins (meaningful only with a line feed).
struct TBlankRun {
  const char* End;
  int LineFeeds;
  const char* LineStart;
};

// The two runs of digits of a number's first 16 bytes at p, all readable:
// Whole, the digits at p, and After, the digits after the one byte that
// ends them (0 when no byte of the 16 is left after it).
struct TDigitRuns {
  int Whole;
  int After;
};

// The bytes a line step looks at: spaces and an identifier must end among
// them to be settled by it.
constexpr std::size_t kLineWidth = 16;

// The bytes a string's first step looks at: a quoted run that ends among
// them is settled by it.
constexpr std::size_t kQuotedWidth = 32;

// The spaces that begin kLineWidth bytes and the identifier after them, when
// it begins with a letter or "_" and ends before the last of those bytes (so
// its end is seen); Length is 0 when it does not.
struct TIndented {
  std::size_t Indent;
  std::size_t Length;
};

// ---- the plain version: one table lookup per byte ----
namespace plain {

enum : std::uint8_t {
  kBlank = 1,        // codes 1 to 32
  kIdentChar = 2,    // ASCII letter, digit or "_"
  kQuoteStop = 4,    // ends a quoted run: the quote, CR, LF or code 0
  kDigit = 8,        // "0" to "9"
  kNumberChar = 16,  // what goes on a float token: a digit, ".", "e", "E", "+" or "-"
  kQuotable = 32,    // written as it is inside apostrophes: codes 32 to 127 but the quote
  kIdentStart = 64   // begins an identifier: ASCII letter or "_"
};

inline constexpr auto kCharClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    if (c >= 1 && c <= 32) bits |= kBlank;
    if (detail::IsIdentChar(c)) bits |= kIdentChar;
    if (detail::IsIdentStart(c)) bits |= kIdentStart;
    if (c == '\'' || c == '\r' || c == '\n' || c == 0) bits |= kQuoteStop;
    if (c >= '0' && c <= '9') bits |= kDigit | kNumberChar;
    if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') bits |= kNumberChar;
    if (c >= 32 && c <= 127 && c != '\'') bits |= kQuotable;
    table[static_cast<std::size_t>(c)] = bits;
  }
  return table;
}();

inline bool Is(char c, std::uint8_t what) {
  return (kCharClass[static_cast<unsigned char>(c)] & what) != 0;
}

inline TBlankRun SkipBlanks(const char* p, const char* end) {
  int lineFeeds = 0;
  const char* lineStart = nullptr;
  for (; p != end && Is(*p, kBlank); ++p) {
    if (*p == '\n') {
      ++lineFeeds;
      lineStart = p + 1;
    }
  }
  return {p, lineFeeds, lineStart};
}

// Spaces only: the indentation at the start of a line.
inline const char* SkipSpaces(const char* p, const char* end) {
  while (p != end && *p == ' ') ++p;
  return p;
}

inline const char* SkipQuoted(const char* p, const char* end) {
  while (p != end && !Is(*p, kQuoteStop)) ++p;
  return p;
}

// How many of the kQuotedWidth bytes at p, all readable, come before the
// first that ends a quoted run: kQuotedWidth when none does.
inline std::size_t QuotedLength(const char* p) {
  std::size_t n = 0;
  while (n != kQuotedWidth && !Is(p[n], kQuoteStop)) ++n;
  return n;
}

inline const char* SkipIdentifier(const char* p, const char* end) {
  while (p != end && Is(*p, kIdentChar)) ++p;
  return p;
}

// The kLineWidth bytes at p are all readable.
inline TIndented IndentedIdentifier(const char* p) {
  std::size_t indent = 0;
  while (indent != kLineWidth && p[indent] == ' ') ++indent;
  if (indent == kLineWidth || !Is(p[indent], kIdentStart)) return {indent, 0};
  std::size_t end = indent + 1;
  while (end != kLineWidth && Is(p[end], kIdentChar)) ++end;
  if (end == kLineWidth) return {indent, 0};  // the identifier may go on
  return {indent, end - indent};
}

// Numbers are a few characters long: they have only the plain version.
inline const char* SkipDigits(const char* p, const char* end) {
  while (p != end && Is(*p, kDigit)) ++p;
  return p;
}

inline const char* SkipNumberChars(const char* p, const char* end) {
  while (p != end && Is(*p, kNumberChar)) ++p;
  return p;
}

// The writer's strings are mostly a few bytes long, too short for a wide
// step: eight bytes at a time in a 64-bit word, where the byte order lets
// the lowest flagged byte be the first.
constexpr std::uint64_t kByteOnes = 0x0101'0101'0101'0101ULL;

// The top bit of each byte of w that is not quotable, and maybe of bytes
// above such a byte. A byte's top bit is set in a term when that byte is 128
// or more; is below 32 (b - 32 borrows, and b itself has no top bit); is the
// quote (b ^ 39 is zero, and zero - 1 borrows). A borrow runs into the bytes
// above only from a byte that is flagged itself, so the lowest flagged byte
// is exact, and the word is zero exactly when every byte is quotable.
constexpr std::uint64_t UnquotableBytes(std::uint64_t w) {
  const std::uint64_t quote = w ^ (kByteOnes * '\'');
  return (w | ((w - kByteOnes * 32) & ~w) | ((quote - kByteOnes) & ~quote)) & (kByteOnes * 0x80);
}

inline std::uint64_t LoadWord(const void* p) {
  return detail::LoadWord<std::uint64_t>(p);
}

inline const char* SkipQuotable(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8)
      if (const std::uint64_t flagged = UnquotableBytes(LoadWord(p)))
        return p + std::countr_zero(flagged) / 8;
  }
  while (p != end && Is(*p, kQuotable)) ++p;
  return p;
}

// Whether all n bytes at p are quotable: whole words, the last one
// overlapping the one before; fewer than eight bytes gathered into one word
// with quotable filling. Bytes looked at twice change nothing, as only
// "all" is asked.
inline bool AllQuotable(const char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 8) {
      for (std::size_t i = 0; i + 8 < n; i += 8)
        if (UnquotableBytes(LoadWord(p + i)) != 0) return false;
      return UnquotableBytes(LoadWord(p + n - 8)) == 0;
    }
    std::uint64_t w = kByteOnes * 'a';
    if (n >= 4) {
      const auto ends = detail::LoadEnds<std::uint32_t>(p, n);
      w = ends.First | (std::uint64_t{ends.Last} << 32);
    } else if (n != 0) {
      w = (w << 24) | detail::LoadFew(p, n);
    }
    return UnquotableBytes(w) == 0;
  }
  return SkipQuotable(p, p + n) == p + n;
}

inline TDigitRuns DigitRuns(const char* p) {
  const int whole = static_cast<int>(SkipDigits(p, p + 16) - p);
  const char* const after = p + std::min(whole + 1, 16);
  return {whole, static_cast<int>(SkipDigits(after, p + 16) - after)};
}

// The number that 8 digit values make, one per byte, the first in the lowest
// byte: pairs, then pairs of pairs, then the two halves, each step one
// multiplication that adds a lane times its weight to the lane above it; no
// lane ever exceeds its room (99 in 8 bits, 9999 in 16, 99999999 in 32).
constexpr std::uint64_t EightDigitsValue(std::uint64_t lanes) {
  lanes = (lanes * 10 + (lanes >> 8)) & 0x00FF00FF00FF00FF;
  lanes = (lanes * 100 + (lanes >> 16)) & 0x0000FFFF0000FFFF;
  return (lanes * 10000 + (lanes >> 32)) & 0xFFFFFFFF;
}

// The 16 bytes at kTopLanes + k keep the low half of the top k bytes of a
// 16-byte run (k from 0 to 16): the digit values of digit characters.
alignas(32) inline constexpr unsigned char kTopLanes[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};

// The value of the w digits that end at wholeEnd followed by the f that end
// at fractionEnd, w + f at most 16, the 16 bytes before wholeEnd + f and
// those before fractionEnd readable. The 16 bytes ending f bytes past the
// whole part hold it in their bytes 16 - w - f to 16 - f, those ending at
// fractionEnd hold the fraction in their top f, so masking each to its place
// puts the digits in the top w + f lanes of 16, zeros below, which are the
// same number as 16 digits. Little-endian only: the first byte is the lowest.
inline std::uint64_t DigitsValue(const char* wholeEnd, int w, const char* fractionEnd, int f) {
  assert(w >= 0 && f >= 0 && w + f <= 16);
  const char* const a = wholeEnd + f - 16;
  const char* const b = fractionEnd - 16;
  const unsigned char* const all = kTopLanes + w + f;
  const unsigned char* const fraction = kTopLanes + f;
  // The top f lanes are the fraction's; the top w + f, less those, the whole part's.
  const std::uint64_t low =
      (LoadWord(a) & (LoadWord(all) ^ LoadWord(fraction))) | (LoadWord(b) & LoadWord(fraction));
  const std::uint64_t high = (LoadWord(a + 8) & (LoadWord(all + 8) ^ LoadWord(fraction + 8))) |
                             (LoadWord(b + 8) & LoadWord(fraction + 8));
  return EightDigitsValue(low) * 100'000'000 + EightDigitsValue(high);
}

}  // namespace plain

// ---- the wide version: 16 bytes per step, the plain one for the last few ----
#if defined(OBJECTTEXT_SCAN_SSE2) || defined(OBJECTTEXT_SCAN_NEON)
#define OBJECTTEXT_SCAN_WIDE 1
namespace wide {

constexpr std::size_t kWidth = 16;

// A bit mask with bit i set when byte i of the 16 at p has the property.
// Each test below maps a property to "byte minus a bound, taken unsigned, is
// at most a limit": a byte below the bound wraps around to a large value, so
// one unsigned comparison checks both ends of a range.
#if defined(OBJECTTEXT_SCAN_SSE2)
struct TBytes {
  __m128i v;
  static TBytes Load(const char* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
  }
  // Bytes b with b - from <= span, unsigned: SSE2 has no unsigned compare,
  // but min(x, span) == x says x <= span.
  __m128i InRange(char from, char span) const {
    const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8(from));
    return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(span)), x);
  }
  __m128i Equal(char c) const { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
  TBytes WithBit5() const { return {_mm_or_si128(v, _mm_set1_epi8(0x20))}; }
  static __m128i Or(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
  // movemask gathers the top bit of each byte, 0xFF or 0x00 after a compare.
  static unsigned Mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }
};
#else
struct TBytes {
  uint8x16_t v;
  static TBytes Load(const char* p) { return {vld1q_u8(reinterpret_cast<const std::uint8_t*>(p))}; }
  uint8x16_t InRange(char from, char span) const {
    const uint8x16_t x = vsubq_u8(v, vdupq_n_u8(static_cast<std::uint8_t>(from)));
    return vcleq_u8(x, vdupq_n_u8(static_cast<std::uint8_t>(span)));
  }
  uint8x16_t Equal(char c) const { return vceqq_u8(v, vdupq_n_u8(static_cast<std::uint8_t>(c))); }
  TBytes WithBit5() const { return {vorrq_u8(v, vdupq_n_u8(0x20))}; }
  static uint8x16_t Or(uint8x16_t a, uint8x16_t b) { return vorrq_u8(a, b); }
  // NEON has no movemask: keep one bit per byte (bit i of byte i of each
  // half) and add the bytes of each half horizontally.
  static unsigned Mask(uint8x16_t m) {
    static const std::uint8_t kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                           1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bits = vandq_u8(m, vld1q_u8(kBits));
    const unsigned low = vaddv_u8(vget_low_u8(bits));
    const unsigned high = vaddv_u8(vget_high_u8(bits));
    return low | (high << 8);
  }
};
#endif

// The set bits of a mask of line feeds: a run of blanks holds one or two,
// so clearing the lowest until none is left beats a population count, which
// the baseline x86-64 lacks as an instruction.
inline int CountBits(unsigned mask) {
  int n = 0;
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

// The byte after the highest line feed of a nonzero mask at p.
inline const char* AfterLastFeed(const char* p, unsigned feeds) {
  return p + std::bit_width(feeds);
}

inline TBlankRun SkipBlanks(const char* p, const char* end) {
  int lineFeeds = 0;
  const char* lineStart = nullptr;
  while (end - p >= static_cast<std::ptrdiff_t>(kWidth)) {
    const TBytes bytes = TBytes::Load(p);
    const unsigned blanks = TBytes::Mask(bytes.InRange(1, 31));  // codes 1 to 32
    unsigned feeds = TBytes::Mask(bytes.Equal('\n'));
    if (blanks != 0xFFFF) {
      // The first byte that is no blank ends the run; only the line feeds
      // before it count.
      const int stop = std::countr_one(blanks);
      feeds &= (1u << stop) - 1;
      if (feeds != 0) lineStart = AfterLastFeed(p, feeds);
      return {p + stop, lineFeeds + CountBits(feeds), lineStart};
    }
    if (feeds != 0) {
      lineFeeds += CountBits(feeds);
      lineStart = AfterLastFeed(p, feeds);
    }
    p += kWidth;
  }
  const TBlankRun rest = plain::SkipBlanks(p, end);
  return {rest.End, lineFeeds + rest.LineFeeds, rest.LineFeeds != 0 ? rest.LineStart : lineStart};
}

inline const char* SkipSpaces(const char* p, const char* end) {
  while (end - p >= static_cast<std::ptrdiff_t>(kWidth)) {
    const unsigned spaces = TBytes::Mask(TBytes::Load(p).Equal(' '));
    if (spaces != 0xFFFF) return p + std::countr_one(spaces);
    p += kWidth;
  }
  return plain::SkipSpaces(p, end);
}

// How many of the 16 bytes at p, all readable, are digits before the first
// that is none.
inline int LeadingDigits(const char* p) {
  return std::countr_one(TBytes::Mask(TBytes::Load(p).InRange('0', 9)));
}

// Both runs from one mask of the bytes that are no digit: the digits after
// the first such byte are the zeros past it. Bits past the 16th are ones, so
// each count stops by the 16th byte; setting bit 16, and bit 15 after a
// shift of at least 1, changes no count but tells the compiler that none is
// of zero, which spares it a test.
inline TDigitRuns DigitRuns(const char* p) {
  const unsigned stops = ~TBytes::Mask(TBytes::Load(p).InRange('0', 9));
  const int whole = std::countr_zero(stops | 0x10000u);
  return {whole, std::countr_zero((stops >> (whole + 1)) | 0x8000u)};
}

#if defined(OBJECTTEXT_SCAN_SSE2)
// DigitsValue with the lanes in one register: pairs of lanes (the first the
// lower byte of a 16-bit lane) times 10 and 1, pairs of those times 100 and
// 1, then, packed back to 16 bits (at most 9999 fits), times 10000 and 1:
// two 32-bit lanes of 8 digits each, none beyond its room.
inline std::uint64_t DigitsValue(const char* wholeEnd, int w, const char* fractionEnd, int f) {
  assert(w >= 0 && f >= 0 && w + f <= 16);
  auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
  const __m128i all = load(plain::kTopLanes + w + f);
  const __m128i fraction = load(plain::kTopLanes + f);
  const __m128i lanes =
      _mm_or_si128(_mm_and_si128(load(wholeEnd + f - 16), _mm_xor_si128(all, fraction)),
                   _mm_and_si128(load(fractionEnd - 16), fraction));
  const __m128i pairs =
      _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(lanes, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                    _mm_srli_epi16(lanes, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(100 | (1 << 16)));
  const __m128i eights =
      _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(10000 | (1 << 16)));
  const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
  const auto second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
  return std::uint64_t{first} * 100'000'000 + second;
}
#else
using plain::DigitsValue;
#endif

// The bytes of the 16 at p that end a quoted run, as a mask.
inline unsigned QuoteStops(const char* p) {
  const TBytes bytes = TBytes::Load(p);
  return TBytes::Mask(TBytes::Or(TBytes::Or(bytes.Equal('\''), bytes.Equal('\r')),
                                 TBytes::Or(bytes.Equal('\n'), bytes.Equal(0))));
}

inline const char* SkipQuoted(const char* p, const char* end) {
  while (end - p >= static_cast<std::ptrdiff_t>(kWidth)) {
    if (const unsigned stops = QuoteStops(p); stops != 0) return p + std::countr_zero(stops);
    p += kWidth;
  }
  return plain::SkipQuoted(p, end);
}

// Two steps' masks in one word; bit 32 stands for "none among the 32".
inline std::size_t QuotedLength(const char* p) {
  static_assert(kQuotedWidth == 2 * kWidth);
  const std::uint64_t stops = QuoteStops(p) | std::uint64_t{QuoteStops(p + kWidth)} << 16;
  return static_cast<std::size_t>(std::countr_zero(stops | std::uint64_t{1} << 32));
}

// The bytes of the 16 that may begin an identifier, ASCII letters and "_",
// as a mask. Setting bit 5 (0x20) turns 'A'..'Z' into 'a'..'z' and leaves
// 'a'..'z' as they are; no other byte lands in 'a'..'z', as each of them has
// bit 5 set already and so only itself and its capital as what maps to it.
inline unsigned IdentStarts(const TBytes& bytes) {
  return TBytes::Mask(TBytes::Or(bytes.WithBit5().InRange('a', 'z' - 'a'), bytes.Equal('_')));
}
// The bytes that go on an identifier: those that begin one, and digits.
inline unsigned IdentChars(const TBytes& bytes, unsigned starts) {
  return starts | TBytes::Mask(bytes.InRange('0', 9));
}

inline const char* SkipIdentifier(const char* p, const char* end) {
  while (end - p >= static_cast<std::ptrdiff_t>(kWidth)) {
    const TBytes bytes = TBytes::Load(p);
    const unsigned ident = IdentChars(bytes, IdentStarts(bytes));
    if (ident != 0xFFFF) return p + std::countr_one(ident);
    p += kWidth;
  }
  return plain::SkipIdentifier(p, end);
}

// Both runs from the one load: the first byte that is no space ends the
// indentation, and the first after it that is no identifier character ends
// the identifier.
[[gnu::always_inline]] inline TIndented IndentedIdentifier(const char* p) {
  static_assert(kLineWidth == kWidth);
  const TBytes bytes = TBytes::Load(p);
  const unsigned spaces = TBytes::Mask(bytes.Equal(' '));
  const unsigned starts = IdentStarts(bytes);
  const unsigned chars = IdentChars(bytes, starts);
  // At most 16, as the mask has no bit above 15; a shift by 16 of an
  // unsigned (32 bits) is defined and leaves no bit.
  const auto indent = static_cast<unsigned>(std::countr_one(spaces));
  if (((starts >> indent) & 1u) == 0) return {indent, 0};
  // The bits above 15 - indent of the shifted mask are zero, so a run of
  // ones up to the last byte ends at kWidth and is left unsettled. The first
  // character is known to be one: counted as 1 plus the rest, the length is
  // seen to be no 0 without a test.
  const auto length = 1u + static_cast<unsigned>(std::countr_one(chars >> indent >> 1));
  if (indent + length == kWidth) return {indent, 0};
  return {indent, length};
}

inline const char* SkipQuotable(const char* p, const char* end) {
  while (end - p >= static_cast<std::ptrdiff_t>(kWidth)) {
    const TBytes bytes = TBytes::Load(p);
    // Codes 32 to 127 in one range test; the quote among them is not.
    const unsigned quotable =
        TBytes::Mask(bytes.InRange(32, 127 - 32)) & ~TBytes::Mask(bytes.Equal('\''));
    if (quotable != 0xFFFF) return p + std::countr_one(quotable);
    p += kWidth;
  }
  return plain::SkipQuotable(p, end);
}

}  // namespace wide
#endif

// ---- what the lexer calls ----
#if defined(OBJECTTEXT_SCAN_WIDE)
using wide::DigitRuns;
using wide::DigitsValue;
using wide::IndentedIdentifier;
using wide::LeadingDigits;
using wide::QuotedLength;
using wide::SkipBlanks;
using wide::SkipIdentifier;
using wide::SkipQuotable;
using wide::SkipQuoted;
using wide::SkipSpaces;
#else
using plain::DigitRuns;
using plain::DigitsValue;
using plain::IndentedIdentifier;
using plain::QuotedLength;
using plain::SkipBlanks;
using plain::SkipIdentifier;
using plain::SkipQuotable;
using plain::SkipQuoted;
using plain::SkipSpaces;
#endif
using plain::AllQuotable;
using plain::SkipDigits;
using plain::SkipNumberChars;

}  // namespace objecttext::scan

// Which CPU's instructions the wide version uses matters only above; what
// the lexer and the tests ask is whether there is one.
#undef OBJECTTEXT_SCAN_SSE2
#undef OBJECTTEXT_SCAN_NEON
