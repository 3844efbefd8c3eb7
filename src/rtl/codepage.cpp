/*
 * Converts text between a single-byte ANSI code page, UTF-16 and UTF-8, one code point at a time.
 * Bytes outside 0x80 to 0x9F equal their code points; kHigh gives the rest and is searched by
 * value on the way back. UTF-8 is read through DecodeUtf8 and written through AppendUtf8. What has
 * no ANSI byte becomes '?', and malformed input to a Unicode result becomes U+FFFD, but Utf8ToAnsi
 * stops at bad UTF-8 and reports where.
 */
#include <objecttext/rtl/codepage.h>

#include <array>
#include <cstdint>

namespace rtl {
namespace {

// Code points of the bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The index in kHigh plus 0x80 is the byte, so 0x20AC at index 0 gives 0x80. Of the code points
// 0x80 to 0x9F just those listed in kHigh map to themselves; 0x85 gives '?'.
char CodePointToAnsi(char32_t cp) noexcept {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  if (cp > 0xFFFF) return '?';
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // 0xE9 becomes 0xC3 0xA9: the top bits, 3, go in the lead byte and the low six, 0x29, in the
    // next.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point of the well-formed UTF-8 sequence at s[i], and its length;
// length 0 when the bytes there are not one.
std::size_t DecodeUtf8(const unsigned char* s, std::size_t n, std::size_t i, char32_t& cp) {
  const unsigned char b = s[i];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  std::size_t len = 0;
  char32_t min = 0;
  // 0x80 to 0xC1 and 0xF5 up cannot start a well-formed sequence; min is the least code point that
  // needs this length.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Callers keep i below n, so the subtraction cannot wrap.
  if (n - i < len) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((s[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i + k] & 0x3F);
  }
  // 0xE0 0x80 0x80 decodes to 0, below min 0x800, and is refused as overlong.
  if (cp < min || cp > 0x10FFFF || IsHighSurrogate(cp) || IsLowSurrogate(cp)) return 0;
  return len;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

char16_t AnsiCharToUnicode(unsigned char c) noexcept {
  return (c >= 0x80 && c <= 0x9F) ? kHigh[c - 0x80] : static_cast<char16_t>(c);
}

char UnicodeCharToAnsi(char16_t c) noexcept {
  return CodePointToAnsi(c);
}

std::u16string AnsiToUnicode(std::string_view ansi) {
  std::u16string out(ansi.size(), u'\0');
  for (std::size_t i = 0; i < ansi.size(); ++i)
    out[i] = AnsiCharToUnicode(static_cast<unsigned char>(ansi[i]));
  return out;
}

std::string UnicodeToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A pair is consumed whole, so it yields one '?' rather than two; c still holds the high half.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    out += (IsHighSurrogate(c) || IsLowSurrogate(c)) ? '?' : CodePointToAnsi(c);
  }
  return out;
}

// utf8 must not view out, which is cleared before reading starts. On an error out keeps the text
// converted so far.
std::optional<Utf8Error> Utf8ToAnsi(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(s, n, i, cp);
    if (len == 0) return Utf8Error{i};
    out += CodePointToAnsi(cp);
    i += len;
  }
  return std::nullopt;
}

std::u16string Utf8ToUnicode(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(s, n, i, cp);
    // Skipping a single byte lets decoding pick up at the next lead byte; a cut-off 0xE2 0x82
    // gives two replacements.
    if (len == 0) cp = kReplacement, len = 1;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // 0x1F600 less 0x10000 is 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten,
      // 0x200, give 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i += len;
  }
  return out;
}

std::string UnicodeToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (char c : ansi) AppendUtf8(out, AnsiCharToUnicode(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace rtl
