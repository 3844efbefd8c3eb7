// The plain reading's short way through the lines the writer lays out: a
// struct's entries, one a line, read straight into its members, and the
// items of a collection of structs one after the other, past the lexer's
// tokens and the grammar's rules, as long as the lines hold nothing the
// general path would read in another way. Internal to plainread.cpp.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/plain.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/tree.h>

#include "objecttext/bytes.h"
#include "objecttext/extendedmath.h"
#include "objecttext/lexer.h"
#include "objecttext/plainvalues.h"
#include "objecttext/scan.h"

namespace objecttext::detail {

// Whether a string's bytes are all ASCII: eight at a time, the last word and
// a short string's two halves overlapping. Nearly every string value is
// checked; the byte loop took 3 % of reading the plain track data.
inline bool IsAscii(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t high = 0;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) high |= LoadWord<std::uint64_t>(p + i);
    high |= LoadWord<std::uint64_t>(p + n - 8);
  } else if (n >= 4) {
    high = LoadWord<std::uint32_t>(p) | LoadWord<std::uint32_t>(p + n - 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) high |= static_cast<unsigned char>(p[i]);
  }
  return (high & 0x8080808080808080u) == 0;
}

// A string member given the text's Windows-1252 bytes: kept as they are, or
// as UTF-8.
inline void AssignAnsi(std::string& s, std::string_view ansi, bool windows1252) {
  if (windows1252 || IsAscii(ansi))
    s.assign(ansi);
  else
    s = rtl::AnsiToUtf8(ansi);
}

// The top 64 bits of 10^-f, for 1 <= f <= 19: floor(2^(63 + b) / 5^f), b
// the bit width of 5^f, which puts the top bit at 63; never exact, as no
// 5^f divides a power of two.
struct TReciprocalPow10 {
  std::uint64_t Value;
  int Bits;  // b
};
inline constexpr auto kReciprocalPow10 = [] {
  std::array<TReciprocalPow10, 20> r{};
  std::uint64_t pow5 = 1;
  for (std::size_t f = 1; f < r.size(); ++f) {
    pow5 *= 5;
    const int bits = std::bit_width(pow5);
    std::uint64_t rest = 0;
    // 2^(63 + b) as a high word of 2^(b - 1), below 5^f.
    r[f] = {DividePortable(std::uint64_t{1} << (bits - 1), 0, pow5, rest), bits};
  }
  return r;
}();
static_assert(kReciprocalPow10[1].Value == 0xCCCCCCCCCCCCCCCCu && kReciprocalPow10[1].Bits == 3);
static_assert(kReciprocalPow10[19].Value >> 63 == 1);

// The double a member reads from the decimal digits * 10^-fraction (no more
// than 19 digits): PlainDouble of the extended value the grammar makes of
// it. In the exact form that is the correctly rounded double, which one
// product mostly gives. With the digits shifted to their top bit, w, and
// 10^-f's top bits, T, the exact w * 2^(63 + b) / 5^f exceeds w * T by less
// than 2^64 and by more than 0, so it adds at most 1 to the product's high
// word and leaves bits below the round bit: the double is the high word's 53
// bits plus its round bit, unless the bits below that are all ones, where
// the 1 could carry (exact doubles and halfway decimals among them), which
// the general rounding takes.
inline double DecimalDouble(bool negative, std::uint64_t digits, int fraction,
                            TPlainOption::TKind form) {
  static constexpr double kPow10Double[20] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                              1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                              1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  if (form == TPlainOption::Exact && digits != 0 && fraction >= 1 && fraction <= 19) {
    if constexpr (std::numeric_limits<double>::is_iec559 && FLT_EVAL_METHOD == 0) {
      // Up to 2^53 the digits are an exact double, and so is 10^f: one
      // division, which IEEE arithmetic rounds correctly.
      if (digits <= std::uint64_t{1} << 53) {
        const double d = static_cast<double>(digits) / kPow10Double[fraction];
        return negative ? -d : d;
      }
    }
    const TReciprocalPow10& power = kReciprocalPow10[static_cast<std::size_t>(fraction)];
    const int shift = std::countl_zero(digits);
    const std::uint64_t high = Multiply(digits << shift, power.Value).High;
    // The top bit at 63 or 62 (w and T are both at least 2^63).
    const int top = static_cast<int>(high >> 63);
    const int cut = 10 + top;  // the bits below the 53
    const std::uint64_t below = (std::uint64_t{1} << (cut - 1)) - 1;
    if ((high & below) != below) {
      const std::uint64_t m = (high >> cut) + ((high >> (cut - 1)) & 1);
      const int exponent = 63 + top - shift - fraction - power.Bits;
      return NormalDouble(negative, m, static_cast<std::uint64_t>(exponent + 1023));
    }
  }
  return PlainDouble(ExtendedFromDigits(negative, digits, -fraction), form);
}

// How the short way reads a member's value; None: it leaves the member's
// entries to the general path.
enum class TLineKind : std::uint8_t { None, String, Int32, Int64, Double, Bool };

// A struct's members as the short way matches them: each one's exact name
// and " = ", in description order, and the kind of its value.
class TLinePlan {
 public:
  explicit TLinePlan(const TPlainType& type);

  struct THead {
    std::string Text;  // the name and " = "; empty for a name no line matches
    // The first 16 bytes of Text, zero-padded, and a mask of those that count.
    std::uint64_t Bytes[2] = {0, 0};
    std::uint64_t Mask[2] = {0, 0};
    TLineKind Kind = TLineKind::None;
  };
  std::vector<THead> Heads;
  // No two names are the same but for case: a line's exact name then names
  // the member FindMember finds, wherever it looks first.
  bool Distinct = true;
};

// Where the short way stands in the text of the current block: At, the
// first character of a token, an identifier, before End; Taken, the lines
// read so far, for the lexer to resume after (TLexer::ResumeAfter).
struct TLineRun {
  const char* At = nullptr;
  const char* End = nullptr;
  TTakenLines Taken;
};

// The short way for the struct type at object, from run.At on.
//
// Takes: one line per entry while the line is exactly the name of a member
// (in its case), " = ", a value of the member's kind in the one form below,
// and a line break (CR LF or LF), and the next line is spaces and the first
// character of an identifier, all before run.End. The values: a string, one
// quoted run with no quote, CR, LF or code 0 inside; an integer of 1 to 18
// digits after an optional "-", within 32 bits for such a member; a double,
// the same or with a point between digits, 19 digits at most; a bool, True
// or False in any case. Each is stored as Store stores the value the grammar
// reads from it. The member is the one FindMember finds from hint on,
// mostly the one at hint; hint moves on as FindMember moves it.
//
// Leaves: the first line that is any other, untouched, and everything after
// it, to the general path, which reads it with its own failures, places and
// policy: a name in another case, a dotted or unknown name, a member of
// another kind (or, when two names differ only in case, not at hint),
// other blanks (tabs, two spaces, a blank line, trailing blanks, a CR
// alone), a value of another kind or form (joins, escapes, exponents,
// suffixes, more digits, out of range), the last line of the block or of
// the text, a line before one that does not begin with an identifier.
void ReadLines(const TLinePlan& plan, const TPlainType& type, void* object, std::size_t& hint,
               TLineRun& run);

// The end of one item and the head of the next at run.At: a line "end" and
// a line "item", each alone with its line break, before a line that begins
// with an identifier. True, run moved past them, when they are there; the
// caller then ends the one item and begins the other as the grammar would.
bool NextItem(TLineRun& run);

// ---- the parts ----

inline TLinePlan::TLinePlan(const TPlainType& type) {
  Heads.resize(type.Count);
  for (std::size_t i = 0; i < type.Count; ++i) {
    const TPlainMember& m = type.Members[i];
    THead& head = Heads[i];
    const std::string_view name = m.Name;
    for (std::size_t k = 0; k < i; ++k)
      if (rtl::SameText(name, type.Members[k].Name)) Distinct = false;
    // A name the lexer reads as one identifier, which the grammar does not
    // take for the end of a block, and which it does not cut; the others
    // never match a line.
    bool word = !name.empty() && name.size() <= MaxNameLength && IsIdentStart(name[0]) && !m.Kept;
    for (char c : name) word = word && IsIdentChar(c);
    for (std::string_view blockWord : {"end", "object", "inherited", "inline"})
      word = word && !rtl::SameText(name, blockWord);
    if (!word) continue;
    head.Text = std::string(name) + " = ";
    char bytes[16] = {};
    unsigned char mask[16] = {};
    for (std::size_t k = 0; k < 16 && k < head.Text.size(); ++k) {
      bytes[k] = head.Text[k];
      mask[k] = 0xFF;
    }
    std::memcpy(head.Bytes, bytes, sizeof bytes);
    std::memcpy(head.Mask, mask, sizeof mask);
    switch (m.Ops->Kind) {
      case TPlainKind::String:
        head.Kind = TLineKind::String;
        break;
      case TPlainKind::Int32:
        head.Kind = TLineKind::Int32;
        break;
      case TPlainKind::Int64:
        head.Kind = TLineKind::Int64;
        break;
      case TPlainKind::Double:
        head.Kind = TLineKind::Double;
        break;
      case TPlainKind::Bool:
        head.Kind = TLineKind::Bool;
        break;
      default:
        break;  // its lines are the general path's
    }
  }
}

namespace lines {

// Whether the head is at p, before end.
inline bool HeadAt(const TLinePlan::THead& head, const char* p, const char* end) {
  const std::size_t n = head.Text.size();
  if (n == 0 || static_cast<std::size_t>(end - p) < n) return false;
  if (n <= 16 && end - p >= 16) {
    const auto first = LoadWord<std::uint64_t>(p);
    const auto second = LoadWord<std::uint64_t>(p + 8);
    return (((first ^ head.Bytes[0]) & head.Mask[0]) | ((second ^ head.Bytes[1]) & head.Mask[1])) ==
           0;
  }
  return std::memcmp(p, head.Text.data(), n) == 0;
}

// The member after hint whose head is at p, before end, searched as
// FindMember searches; hint when there is none, or when names that differ
// only in case could make the exact one not the first that FindMember
// takes. Left inline: out of line, ObjectText_ReadPlain/100000 took 129
// against 125-127 ns a point, and 2.5 % more instructions.
inline std::size_t HeadFurtherOn(const TLinePlan& plan, std::size_t hint, const char* p,
                                 const char* end) {
  // The line that ends an item or block, the one most often met here, names
  // no member.
  if (!plan.Distinct || (end - p >= 4 && std::memcmp(p, "end", 3) == 0 && !IsIdentChar(p[3])))
    return hint;
  const std::size_t n = plan.Heads.size();
  for (std::size_t at = hint + 1 == n ? 0 : hint + 1; at != hint; at = at + 1 == n ? 0 : at + 1)
    if (HeadAt(plan.Heads[at], p, end)) return at;
  return hint;
}

// The digits at p, before end: how many, and their value (of the first 19).
struct TDigits {
  const char* End;
  std::uint64_t Value;
  int Count;
};
inline TDigits Digits(const char* p, const char* end) {
  std::uint64_t value = 0;
  const char* q = p;
  while (q != end && IsDigit(*q) && q - p < 20) {
    value = value * 10 + static_cast<std::uint64_t>(*q - '0');
    ++q;
  }
  return {q, value, static_cast<int>(q - p)};
}

// The length of the line break at p, before end: CR LF or LF alone; 0 for
// none (a CR alone is a blank inside a line).
inline std::size_t LineBreak(const char* p, const char* end) {
  if (p != end && *p == '\n') return 1;
  return end - p >= 2 && IsCrLf(p) ? 2 : 0;
}

// A value read from one line, before it is stored.
struct TValue {
  std::string_view Ansi;
  std::int64_t Integer = 0;
  double Double = 0;
  bool Bool = false;
};

// The value of kind at p, before end: where it ends, or null when it is not
// in the one form. A line break must follow, which the caller checks.
inline const char* ReadValue(TLineKind kind, TPlainOption::TKind form, const char* p,
                             const char* end, TValue& value) {
  switch (kind) {
    case TLineKind::String: {
      if (p == end || *p != '\'') return nullptr;
      const char* const close = scan::SkipQuoted(p + 1, end);
      if (close == end || *close != '\'') return nullptr;
      value.Ansi = std::string_view(p + 1, static_cast<std::size_t>(close - p - 1));
      return close + 1;
    }
    case TLineKind::Int32:
    case TLineKind::Int64:
    case TLineKind::Double: {
      const bool negative = p != end && *p == '-';
      const TDigits whole = Digits(p + (negative ? 1 : 0), end);
      if (whole.Count == 0) return nullptr;
      if (whole.End == end || *whole.End != '.') {
        // An integer: a double takes it as it is.
        if (whole.Count > 18) return nullptr;
        const auto n = static_cast<std::int64_t>(whole.Value);
        value.Integer = negative ? -n : n;
        if (kind == TLineKind::Int32 && (value.Integer < INT32_MIN || value.Integer > INT32_MAX))
          return nullptr;
        value.Double = static_cast<double>(value.Integer);
        return whole.End;
      }
      if (kind != TLineKind::Double) return nullptr;
      const TDigits fraction = Digits(whole.End + 1, end);
      if (fraction.Count == 0 || whole.Count + fraction.Count > 19) return nullptr;
      const std::uint64_t digits =
          whole.Value * kPow10[static_cast<std::size_t>(fraction.Count)] + fraction.Value;
      value.Double = DecimalDouble(negative, digits, fraction.Count, form);
      return fraction.End;
    }
    case TLineKind::Bool: {
      const char* q = p;
      while (q != end && IsIdentChar(*q)) ++q;
      const std::string_view word(p, static_cast<std::size_t>(q - p));
      if (rtl::SameText(word, "True"))
        value.Bool = true;
      else if (rtl::SameText(word, "False"))
        value.Bool = false;
      else
        return nullptr;
      return q;
    }
    case TLineKind::None:
      break;
  }
  return nullptr;
}

inline void Store(TLineKind kind, const TPlainMember& m, void* at, const TValue& value) {
  switch (kind) {
    case TLineKind::String:
      AssignAnsi(*static_cast<std::string*>(at), value.Ansi, m.Windows1252);
      return;
    case TLineKind::Int32:
    case TLineKind::Int64:
      SetPlainInteger(*m.Ops, at, value.Integer);
      return;
    case TLineKind::Double:
      *static_cast<double*>(at) = value.Double;
      return;
    case TLineKind::Bool:
      *static_cast<bool*>(at) = value.Bool;
      return;
    case TLineKind::None:
      break;
  }
  assert(false);
}

// Takes the line whose break begins at stop, before next.
inline void Take(TLineRun& run, const char* stop, const char* next) {
  run.Taken.LineEnd = stop;
  ++run.Taken.Feeds;
  run.At = next;
}

// The line at p a word alone before its break: the next line's first
// character, when that begins an identifier, else null; stop where the
// break begins.
template <std::size_t N>
inline const char* WordLine(const char* p, const char* end, const char (&word)[N],
                            const char*& stop) {
  constexpr std::size_t n = N - 1;
  if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return nullptr;
  stop = p + n;
  const std::size_t lineBreak = LineBreak(stop, end);
  if (lineBreak == 0) return nullptr;
  const char* const next = scan::SkipSpaces(stop + lineBreak, end);
  return next != end && IsIdentStart(*next) ? next : nullptr;
}

}  // namespace lines

inline void ReadLines(const TLinePlan& plan, const TPlainType& type, void* object,
                      std::size_t& hint, TLineRun& run) {
  assert(plan.Heads.size() == type.Count && (type.Count == 0 || hint < type.Count));
  assert(run.At < run.End && IsIdentStart(*run.At));
  if (type.Count == 0) return;
  const char* const end = run.End;
  std::size_t i = hint;
  for (;;) {
    const char* const p = run.At;
    // Mostly the member at the hint; after members left out, one further on.
    std::size_t at = i;
    if (!lines::HeadAt(plan.Heads[at], p, end) && (at = lines::HeadFurtherOn(plan, i, p, end)) == i)
      break;
    const TLinePlan::THead& head = plan.Heads[at];
    if (head.Kind == TLineKind::None) break;
    const TPlainMember& m = type.Members[at];
    lines::TValue value;
    const char* const stop = lines::ReadValue(head.Kind, m.Form, p + head.Text.size(), end, value);
    if (!stop) break;
    const std::size_t lineBreak = lines::LineBreak(stop, end);
    if (lineBreak == 0) break;
    // The next token must be an identifier: no "+" joining a string to
    // what follows, no token that fails before the entry is applied.
    const char* const next = scan::SkipSpaces(stop + lineBreak, end);
    if (next == end || !IsIdentStart(*next)) break;
    lines::Store(head.Kind, m, m.Address(object), value);
    lines::Take(run, stop, next);
    i = at + 1 == type.Count ? 0 : at + 1;
  }
  hint = i;
}

inline bool NextItem(TLineRun& run) {
  const char* endStop = nullptr;
  const char* const item = lines::WordLine(run.At, run.End, "end", endStop);
  if (!item) return false;
  const char* itemStop = nullptr;
  const char* const next = lines::WordLine(item, run.End, "item", itemStop);
  if (!next) return false;
  lines::Take(run, endStop, item);
  lines::Take(run, itemStop, next);
  return true;
}

}  // namespace objecttext::detail
