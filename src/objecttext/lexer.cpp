#include "objecttext/lexer.h"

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

// Quoted runs and #escapes with nothing between them, checked here and
// taken apart by WalkString when the units are asked for, unless the token
// is one quoted run and so its value as it stands. A token with no escape
// above 127 is narrow.
void TLexer::ScanString() {
  Kind = TTokenKind::String;
  Wide = false;
  strStart_ = pos_;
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

// "-" or a digit, then digits; going on with digits, ".", "e", "E", "+" or
// "-" makes it a float token, and so does a suffix letter.
void TLexer::ScanNumber() {
  const char* const start = data_ + pos_;
  const char* const end = data_ + blockEnd_;
  const char* p = scan::SkipDigits(start + 1, end);
  Kind = TTokenKind::Integer;
  if (const char* q = scan::SkipNumberChars(p, end); q != p) {
    Kind = TTokenKind::Float;
    p = q;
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
