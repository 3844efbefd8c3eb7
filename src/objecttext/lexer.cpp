#include "objecttext/lexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

namespace objecttext::detail {

rtl::TTextPlace TextPlace(TTokenPlace at) {
  rtl::TTextPlace place;
  place.Line = at.Line;
  place.Column = at.Column;
  return place;
}

[[noreturn]] void FailSyntax(std::string_view text, TTokenPlace at) {
  rtl::EParserError failure(rtl::Format(rtl::msg::ParseError, {text, std::int64_t{at.Line}}));
  failure.SetPlace(TextPlace(at));
  throw failure;
}

void TLexer::Next() {
  if (!LineIdentifier()) NextToken();
}

void TLexer::NextToken() {
  int c = SkipBlanks();
  if (c == kNone) {
    Line = line_;
    tokenStart_ = pos_;
    Kind = TTokenKind::End;
    return;
  }
  Token(c);
}

void TLexer::Token(int c) {
  Line = line_;
  tokenStart_ = pos_;
  // Text is set only for the kinds that have one (identifiers and numbers),
  // and Suffix only by ScanNumber: the rules read them for those kinds only.
  // Tested in the order of how common they are here, rather than through a
  // jump table, whose indirect jump costs more than the few tests it saves:
  // most identifiers begin a line and are LineIdentifier's, so the values
  // after "=" come first.
  const TTokenStart start = kTokenStart[static_cast<std::size_t>(c)];
  if (start == TTokenStart::String) {
    if (c != '\'' || !QuotedRun()) ScanString();
  } else if (start == TTokenStart::Number) {
    ScanNumber();
  } else if (start == TTokenStart::Ident) {
    Kind = TTokenKind::Ident;
    Text = ScanIdentifier();
  } else if (start == TTokenStart::Char) {
    Kind = TTokenKind::Char;
    Char = static_cast<char>(c);
    ++pos_;
  } else {
    Kind = TTokenKind::Integer;
    std::size_t first = pos_++;
    while (HexValue(Peek()) >= 0) ++pos_;
    Text = std::string_view(data_ + first, pos_ - first);
  }
}

// SkipBlanks from p on, for a run that is neither one blank nor a line
// break with its indentation.
int TLexer::SkipBlankRun(const char* p) {
  pos_ = static_cast<std::size_t>(p - data_);
  for (;;) {
    const scan::TBlankRun run = scan::SkipBlanks(data_ + pos_, data_ + blockEnd_);
    if (run.LineFeeds != 0) {
      line_ += run.LineFeeds;
      lineStart_ = run.LineStart - data_;
    }
    pos_ = static_cast<std::size_t>(run.End - data_);
    if (pos_ != blockEnd_) {
      auto c = static_cast<unsigned char>(data_[pos_]);
      return c == 0 ? kNone : c;  // code 0 ends the input; staying on it keeps it ended
    }
    if (!LoadBlock()) return kNone;
  }
}

// Starts the next block at the characters after the current one, filled up
// from the source. False when the text has no more characters.
bool TLexer::LoadBlock() {
  lineStart_ -= static_cast<std::ptrdiff_t>(blockEnd_);
  if (!source_) return CutWholeBlock();
  std::memmove(buf_.data(), buf_.data() + blockEnd_, filled_ - blockEnd_);
  filled_ -= blockEnd_;
  pos_ = blockEnd_ = 0;
  while (filled_ < kBlockSize && !sourceDone_) {
    std::size_t n = source_->Read(buf_.data() + filled_, kBlockSize - filled_);
    if (n == 0) sourceDone_ = true;
    filled_ += n;
  }
  if (filled_ < kBlockSize) {
    blockEnd_ = filled_;  // the rest of the text
    return filled_ > 0;
  }
  // Cut back after the last LF among the 2nd to 4095th characters.
  for (std::size_t i = kBlockSize - 2; i >= 1; --i) {
    if (buf_[i] == '\n') {
      blockEnd_ = i + 1;
      return true;
    }
  }
  FailSyntax(rtl::msg::LineTooLong, {line_, 1});
}

// LoadBlock over a whole text: the block starts where the last one ended and
// ends where a block copied from a source would, so that blocks, and so every
// token and failure, are the same either way.
bool TLexer::CutWholeBlock() {
  data_ += blockEnd_;
  filled_ -= blockEnd_;
  pos_ = blockEnd_ = 0;
  if (filled_ < kBlockSize) {
    blockEnd_ = filled_;  // the rest of the text
    return filled_ > 0;
  }
  // The last LF among the 2nd to 4095th characters.
  const std::size_t lf = std::string_view(data_, kBlockSize - 1).rfind('\n');
  if (lf == std::string_view::npos || lf == 0) FailSyntax(rtl::msg::LineTooLong, {line_, 1});
  blockEnd_ = lf + 1;
  return true;
}

// ScanString for the common string: one quoted run that ends within the
// first step's bytes, with neither a quote nor an escape after it. The
// block holds those bytes and two more, so the byte after the closing
// quote is in it. False, with nothing changed, for any other.
inline bool TLexer::QuotedRun() {
  if (!Readable(pos_, 2 + scan::kQuotedWidth)) return false;
  const char* const open = data_ + pos_;
  const std::size_t n = scan::QuotedLength(open + 1);
  const char* const close = open + 1 + n;
  // No stop among the bytes, or one that is no quote (a line break or code
  // 0, which the general path fails on).
  if (n == scan::kQuotedWidth || *close != '\'' || close[1] == '\'' || close[1] == '#')
    return false;
  Kind = TTokenKind::String;
  Wide = false;
  strStart_ = pos_;
  pos_ = strEnd_ = static_cast<std::size_t>(close + 1 - data_);
  simple_ = true;
  return true;
}

// Quoted runs and #escapes with nothing between them, checked here and
// taken apart by WalkString when the units are asked for, unless the token
// is one quoted run and so its value as it stands. A token with no escape
// above 127 is narrow.
void TLexer::ScanString() {
  Kind = TTokenKind::String;
  Wide = false;
  strStart_ = pos_;
  // Most strings are one quoted run with neither a quote nor an escape
  // after it: settled with one run, the same token the loop below makes.
  if (data_[pos_] == '\'') {
    const char* const end = data_ + blockEnd_;
    const char* const close = scan::SkipQuoted(data_ + pos_ + 1, end);
    if (close != end && *close == '\'' &&
        (close + 1 == end || (close[1] != '\'' && close[1] != '#'))) {
      pos_ = strEnd_ = static_cast<std::size_t>(close + 1 - data_);
      simple_ = true;
      return;
    }
  }
  int parts = 0;  // quoted runs, doubled quotes and escapes
  for (;; ++parts) {
    int c = Peek();
    if (c == '\'') {
      ++pos_;
      for (;;) {
        pos_ = static_cast<std::size_t>(scan::SkipQuoted(data_ + pos_, data_ + blockEnd_) - data_);
        if (Peek() != '\'') FailSyntax(rtl::msg::InvalidString, Place());
        ++pos_;
        if (Peek() != '\'') break;
        ++pos_;  // a doubled quote stands for one
        ++parts;
      }
    } else if (c == '#') {
      ++pos_;
      std::uint32_t value = 0;
      while (IsDigit(Peek())) {
        value = value * 10 + static_cast<std::uint32_t>(data_[pos_++] - '0');
        if (value > 127) Wide = true;
        value %= 65536;
      }
    } else {
      break;
    }
  }
  strEnd_ = pos_;
  simple_ = parts == 1 && data_[strStart_] == '\'';
}

// Calls onRun(first, last) for each run of quoted characters (a doubled
// quote as a run of one quote) and onEscape(value) for each escape, in order.
template <class OnRun, class OnEscape>
void TLexer::WalkString(OnRun onRun, OnEscape onEscape) const {
  const char* const b = data_;
  std::size_t i = strStart_;
  while (i < strEnd_) {
    if (b[i] == '\'') {
      for (;;) {
        std::size_t start = ++i;
        while (b[i] != '\'') ++i;
        onRun(b + start, b + i);
        ++i;  // past the closing quote
        if (i == strEnd_ || b[i] != '\'') break;
        onRun(b + i, b + i + 1);  // the doubled quote's second half
      }
    } else {
      std::uint32_t value = 0;
      for (++i; i < strEnd_ && IsDigit(b[i]); ++i)
        value = (value * 10 + static_cast<std::uint32_t>(b[i] - '0')) % 65536;
      onEscape(value);
    }
  }
}

void TLexer::AppendUnits(std::u16string& out) const {
  WalkString(
      [&](const char* first, const char* last) {
        std::size_t had = out.size();
        out.resize(had + static_cast<std::size_t>(last - first));
        char16_t* d = out.data() + had;
        for (; first != last; ++first) {
          auto c = static_cast<unsigned char>(*first);
          *d++ = Wide ? static_cast<char16_t>(c) : rtl::AnsiCharToUnicode(c);
        }
      },
      [&](std::uint32_t value) {
        // A narrow token's escapes are below 128, where the code page is ASCII.
        out += static_cast<char16_t>(value);
      });
}

void TLexer::AppendParts(std::string& out) const {
  WalkString(
      [&](const char* first, const char* last) {
        out.append(std::string_view(first, static_cast<std::size_t>(last - first)));
      },
      [&](std::uint32_t value) { out += static_cast<char>(value); });
}

namespace {

// Per byte of word, zero when it is a digit: a digit is 0x30 to 0x39, so its
// high half is 3, and adding 6 leaves that high half 3 only for 0 to 9. A
// byte of 0xFA or more carries into the next byte's sum, but it is no digit
// itself, so every byte before the first non-digit is judged right.
std::uint64_t NonDigits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
  return ((word & kHigh) | (((word + 0x0606060606060606) & kHigh) >> 4)) ^ 0x3333333333333333;
}

using scan::plain::EightDigitsValue;

// Passes the digits at p, taking each into digits (wrapping around beyond
// 19 of them, when the caller no longer uses the sum). Where the block has
// 8 more bytes and the byte order puts the first lowest, 8 at a time: the
// n digits that begin a word, moved to its top n bytes with zeros below,
// are the same number as a run of 8 digits.
inline const char* GatherDigits(const char* p, const char* end, std::uint64_t& digits) {
  std::uint64_t sum = digits;  // a local: stores through a char pointer could change a member
  if constexpr (std::endian::native == std::endian::little) {
#if defined(OBJECTTEXT_SCAN_WIDE)
    // With the vector scan, the digits among 16 bytes are counted at once,
    // and the two words of them give their value.
    while (end - p >= 16) {
      const int n = scan::LeadingDigits(p);
      std::uint64_t low = 0, high = 0;
      std::memcpy(&low, p, 8);
      std::memcpy(&high, p + 8, 8);
      low &= 0x0F0F0F0F0F0F0F0F;
      high &= 0x0F0F0F0F0F0F0F0F;
      if (n == 16) {
        sum = sum * kPow10[16] + EightDigitsValue(low) * kPow10[8] + EightDigitsValue(high);
        p += 16;
        continue;
      }
      if (n > 8)
        sum = sum * kPow10[n] + EightDigitsValue(low) * kPow10[n - 8] +
              EightDigitsValue(high << (64 - 8 * (n - 8)));
      else if (n > 0)
        sum = sum * kPow10[n] + EightDigitsValue(low << (64 - 8 * n));
      digits = sum;
      return p + n;
    }
#endif
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, 8);
      const std::uint64_t stops = NonDigits(word);
      const int n = stops == 0 ? 8 : std::countr_zero(stops) / 8;
      if (n != 0) {
        const std::uint64_t lanes = (word & 0x0F0F0F0F0F0F0F0F) << (64 - 8 * n);
        sum = sum * kPow10[n] + EightDigitsValue(lanes);
        p += n;
      }
      if (n != 8) {
        digits = sum;
        return p;
      }
    }
  }
  for (; p != end && IsDigit(*p); ++p) sum = sum * 10 + static_cast<std::uint64_t>(*p - '0');
  digits = sum;
  return p;
}

// More digits than this may not fit 64 bits.
constexpr std::ptrdiff_t kMaxGathered = 19;

}  // namespace

// The common number, settled from one look at its first 16 bytes: "-"?
// digits, then "." and digits or not, within the 16 bytes or one byte
// more, then a blank or code 0, with 16 bytes of the block behind the end
// of its digits. False, with nothing changed, for any other: the same token
// as ScanLongNumber makes of it, which passes the same digits and stops at
// the same blank.
inline bool TLexer::ScanShortNumber(const char* start) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const bool negative = *start == '-';
  const char* const whole = start + (negative ? 1 : 0);
  // The 16 bytes looked at and the two after them, where the stop may be.
  if (!Readable(whole, 16 + 2)) return false;
  const scan::TDigitRuns runs = scan::DigitRuns(whole);
  // Whole is at most 16, and the byte after the 16 is in the block.
  const bool point = whole[runs.Whole] == '.';
  // After counts the fraction only behind a point; an integer has none.
  int fraction = point ? runs.After : 0;
  int stop = runs.Whole + (point ? 1 + fraction : 0);
  // A fraction that fills the 16 bytes may have one digit more, which makes
  // 16 digits, as many as the lanes below hold; more leave the test below
  // on a digit. (16 digits and a point have After 0, so the stop is past them.)
  if (point && stop == 16 && IsDigit(whole[16])) {
    ++fraction;
    ++stop;
  }
  // The stop is at most the 18th byte, so before the block's end, which is
  // more than 17 bytes away.
  if (static_cast<unsigned char>(whole[stop]) > ' ') return false;
  const int count = runs.Whole + fraction;
  // Near the block's start the value's loads, 16 bytes ending at most
  // count bytes past whole, would reach before it.
  if (whole - data_ + count < 16) return false;
  const char* const end = whole + stop;
  // At most 16 digits (18 bytes less the point and the stop, or an
  // integer's 16): the value is exact, and gathered when there is a digit
  // or the point.
  Decimal = {count != 0 || point, negative, fraction,
             scan::DigitsValue(whole + runs.Whole, runs.Whole, end, fraction)};
  Suffix = 0;
  Kind = point ? TTokenKind::Float : TTokenKind::Integer;
  Text = std::string_view(start, static_cast<std::size_t>(end - start));
  pos_ = static_cast<std::size_t>(end - data_);
  return true;
}

// "-" or a digit, then digits; going on with digits, ".", "e", "E", "+" or
// "-" makes it a float token, and so does a suffix letter. The digits of the
// whole part and of a fraction are gathered as they are passed, so that the
// common float needs no second look at its characters.
void TLexer::ScanNumber() {
  const char* const start = data_ + pos_;
  if (!ScanShortNumber(start)) ScanLongNumber(start);
}

// Any number, a character at a time after its digits.
void TLexer::ScanLongNumber(const char* start) {
  const char* const end = data_ + blockEnd_;
  Decimal = {};
  Suffix = 0;
  Decimal.Negative = *start == '-';
  const char* const whole = start + (Decimal.Negative ? 1 : 0);
  const char* p = GatherDigits(whole, end, Decimal.Digits);
  std::ptrdiff_t count = p - whole;
  const bool point = p != end && *p == '.';
  if (point) {
    const char* const fraction = p + 1;
    p = GatherDigits(fraction, end, Decimal.Digits);
    Decimal.FractionDigits = static_cast<int>(p - fraction);
    count += p - fraction;
  }
  Kind = point ? TTokenKind::Float : TTokenKind::Integer;
  // Most numbers end a line or come before a blank: a blank (or code 0, or
  // the block's end) is neither a number character nor a suffix, so the
  // token ends there, with no look for either.
  if (p == end || static_cast<unsigned char>(*p) <= ' ') {
    Decimal.Gathered = count <= kMaxGathered && (count != 0 || point);
    Text = std::string_view(start, static_cast<std::size_t>(p - start));
    pos_ = static_cast<std::size_t>(p - data_);
    return;
  }
  // Anything else of a float (an exponent, a second point, a sign) leaves it
  // to the general conversion, and so does a token with neither a digit nor
  // the point ("-" alone), which has no value.
  if (const char* q = scan::SkipNumberChars(p, end); q != p) {
    Kind = TTokenKind::Float;
    p = q;
  } else {
    Decimal.Gathered = count <= kMaxGathered && (count != 0 || point);
  }
  Text = std::string_view(start, static_cast<std::size_t>(p - start));
  if (p != end) {
    switch (*p) {
      case 'c':
      case 'C':
      case 'd':
      case 'D':
      case 's':
      case 'S':
        Kind = TTokenKind::Float;
        Suffix = rtl::AsciiLower(*p++);
        break;
      default:
        break;
    }
  }
  pos_ = static_cast<std::size_t>(p - data_);
}

}  // namespace objecttext::detail
