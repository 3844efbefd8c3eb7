// The layout of object text, shared by the writers: line breaks and
// indents, numbers, strings in runs and escapes, binary values, sets, block
// headers, property lines and collection items, all into the run buffer.
// Internal to the writers.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <objecttext/rtl/codepage.h>
#include <objecttext/tree.h>

#include "objecttext/lexer.h"
#include "objecttext/numberform.h"
#include "objecttext/scan.h"
#include "objecttext/textbuffer.h"

namespace objecttext {
struct TKeptEntries;
}  // namespace objecttext

namespace objecttext::detail::layout {

using detail::TTextBuffer;
using namespace std::string_view_literals;

inline constexpr std::size_t kLinePart = 64;     // code units of a string per line
inline constexpr std::size_t kBinaryGroup = 32;  // bytes per line of a long binary value
// The longest line that reading takes wherever it stands: with its CR LF the
// LF is then at most the 4095th character of a reading block.
inline constexpr std::size_t kLongestLine = detail::kBlockSize - 3;

inline void AppendBreak(TTextBuffer& out, int level) {
  out += "\r\n"sv;
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

inline std::size_t Indent(int level) {
  return static_cast<std::size_t>(level) * 2;
}

// The characters of a property line before its value: indent, name, " = ".
inline std::size_t HeadLength(int level, std::string_view name) {
  return Indent(level) + name.size() + 3;
}

inline void AppendIndent(TTextBuffer& out, int level) {
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

inline void AppendInteger(TTextBuffer& out, std::int64_t v) {
  constexpr std::size_t kMost = 20;  // "-9223372036854775808"
  char* d = out.Room(kMost);
  out.Commit(std::to_chars(d, d + kMost, v).ptr);
}

// " [n]" after a block header or "item", when the position is given.
inline void AppendPosition(TTextBuffer& out, const std::optional<std::int32_t>& position) {
  if (!position) return;
  out += " ["sv;
  AppendInteger(out, *position);
  out += ']';
}

template <class Number>
inline void AppendNumber(TTextBuffer& out, const Number& v) {
  out.Commit(WriteNumber(out.Room(kMaxNumberLength), v));
}

inline bool IsQuotable(char16_t c) {
  return c >= 32 && c <= 127 && c != u'\'';
}
// A Windows-1252 byte is quotable as its code unit would be: the code page
// maps the bytes below 128 to themselves and every other byte to a unit of
// 128 or more, so the byte decides without a look into the code page.
inline bool IsQuotable(char c) {
  return IsQuotable(static_cast<char16_t>(static_cast<unsigned char>(c)));
}
// A one-byte unit of a tree's string is that unit.
inline bool IsQuotable(std::uint8_t c) {
  return IsQuotable(char16_t{c});
}

// Where a run of quotable characters from first ends: bytes many at a time,
// UTF-16 units one by one.
inline const char* QuotableEnd(const char* first, const char* last) {
  return scan::SkipQuotable(first, last);
}
inline const char16_t* QuotableEnd(const char16_t* first, const char16_t* last) {
  while (first != last && IsQuotable(*first)) ++first;
  return first;
}

inline bool AllQuotable(const char* data, std::size_t n) {
  return scan::AllQuotable(data, n);
}
// A tree's one-byte units are quotable exactly where the same bytes are,
// as only ASCII is quotable.
inline const std::uint8_t* QuotableEnd(const std::uint8_t* first, const std::uint8_t* last) {
  const auto* f = reinterpret_cast<const char*>(first);
  return first + (scan::SkipQuotable(f, reinterpret_cast<const char*>(last)) - f);
}
inline bool AllQuotable(const std::uint8_t* data, std::size_t n) {
  return scan::AllQuotable(reinterpret_cast<const char*>(data), n);
}
inline bool AllQuotable(const char16_t* data, std::size_t n) {
  return QuotableEnd(data, data + n) == data + n;
}

// "#" and the decimal code of one code unit (at most five digits).
inline void AppendEscape(TTextBuffer& out, char16_t c) {
  char buf[6];
  char* p = buf + sizeof buf;
  unsigned v = c;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  *--p = '#';
  out.append(p, buf + sizeof buf);
}

// The code unit a character of a string stands for: UTF-16 units as they
// are, Windows-1252 bytes through the code page (one unit each).
inline char16_t CodeUnit(char16_t c) {
  return c;
}
inline char16_t CodeUnit(char c) {
  return rtl::AnsiCharToUnicode(static_cast<unsigned char>(c));
}
inline char16_t CodeUnit(std::uint8_t c) {
  return c;
}

// One quoted run: the characters [first, last), all quotable and so ASCII,
// in one append.
template <class Char>
inline void AppendQuoted(TTextBuffer& out, const Char* first, const Char* last) {
  char* d = out.Room(static_cast<std::size_t>(last - first) + 2);  // a run is at most kLinePart
  *d++ = '\'';
  if constexpr (sizeof(Char) == 1) {
    detail::CopyShort<kLinePart>(d, first, static_cast<std::size_t>(last - first));
    d += last - first;
  } else {
    for (; first != last; ++first) *d++ = static_cast<char>(*first);
  }
  *d++ = '\'';
  out.Commit(d);
}

// A string of more than one line part or with escapes: runs, escapes and
// continuation lines.
template <class Char>
void AppendStringParts(TTextBuffer& out, std::span<const Char> s, int level) {
  const std::size_t n = s.size();
  const Char* const data = s.data();
  if (n > kLinePart) AppendBreak(out, level + 1);
  std::size_t i = 0;
  std::size_t part = 0;  // code units in the current line part
  while (i < n) {
    if (IsQuotable(data[i])) {
      const std::size_t limit = std::min(n, i + (kLinePart - part));
      const auto end = static_cast<std::size_t>(QuotableEnd(data + i + 1, data + limit) - data);
      AppendQuoted(out, data + i, data + end);
      part += end - i;
      i = end;
    } else {
      AppendEscape(out, CodeUnit(data[i]));
      ++i;
      ++part;
    }
    if (part == kLinePart && i < n) {
      out += " +"sv;
      AppendBreak(out, level + 1);
      part = 0;
    }
  }
}

// A string value of UTF-16 units, of a tree's one-byte units or of
// Windows-1252 bytes; the bytes are written straight, without a UTF-16 copy,
// as their units would be.
template <class Units>
inline void AppendString(TTextBuffer& out, const Units& units, int level) {
  using Char = std::remove_cv_t<std::remove_pointer_t<decltype(units.data())>>;
  const std::span<const Char> s(units.data(), units.size());
  const std::size_t n = s.size();
  if (n == 0) {
    out += "''"sv;
    return;
  }
  // Most strings fit one line part and are all quotable: one quoted run.
  if (n <= kLinePart && AllQuotable(s.data(), n)) {
    AppendQuoted(out, s.data(), s.data() + n);
    return;
  }
  AppendStringParts(out, s, level);
}

inline void AppendBinary(TTextBuffer& out, std::span<const std::uint8_t> bytes, int level) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '{';
  const bool grouped = bytes.size() >= kBinaryGroup;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (grouped && i % kBinaryGroup == 0) AppendBreak(out, level + 1);
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xF];
  }
  out += '}';
}

// A set on a line of level `level` whose value starts at `column`: on that
// line while the line stays short enough for reading to take it, else every
// element after the first on a line of its own at level + 1, after its comma.
template <class Names>
void AppendSet(TTextBuffer& out, const Names& names, int level, std::size_t column) {
  std::size_t length = column + 2;  // the brackets
  for (const auto& name : names) length += name.size() + 2;
  const bool broken = length > kLongestLine + 2;  // the last element has no ", "
  out += '[';
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) {
      if (broken) {
        out += ',';
        AppendBreak(out, level + 1);
      } else {
        out += ", "sv;
      }
    }
    out += names[i];
  }
  out += ']';
}

// The layout of blocks, properties and collection items, shared by the tree
// formatter and the selection walk's text, so both lay text out the same way.

inline void AppendNodeHeader(TTextBuffer& out, int level, TNodeKind kind,
                             const std::string& objectName, const std::string& className,
                             const std::optional<std::int32_t>& childPos) {
  AppendIndent(out, level);
  switch (kind) {
    case TNodeKind::Object:
      out += "object "sv;
      break;
    case TNodeKind::Inherited:
      out += "inherited "sv;
      break;
    case TNodeKind::Inline:
      out += "inline "sv;
      break;
  }
  if (!objectName.empty()) {
    out += objectName;
    out += ": "sv;
  }
  out += className;
  AppendPosition(out, childPos);
  out += "\r\n"sv;
}

inline void AppendNodeEnd(TTextBuffer& out, int level) {
  AppendIndent(out, level);
  out += "end\r\n"sv;
}

// The start of a property line; its value follows on the same line.
inline void AppendPropertyHead(TTextBuffer& out, int level, std::string_view name) {
  const auto indent = static_cast<std::size_t>(level) * 2;
  if (indent > 64 || name.size() > 64) {
    AppendIndent(out, level);
    out += name;
    out += " = "sv;
    return;
  }
  // The whole head through the cursor: it is short, and one room check
  // serves it (with the blanks' rounding up to 16).
  char* d = detail::FillBlanks(out.Room(indent + 16 + name.size() + 3), indent);
  detail::CopyShort<64>(d, name.data(), name.size());
  d += name.size();
  std::memcpy(d, " = ", 3);
  out.Commit(d + 3);
}

inline void AppendPropertyEnd(TTextBuffer& out) {
  out += "\r\n"sv;
}

// An item of a collection whose property line has level `level`; its
// properties follow at level + 2.
inline void AppendItemHead(TTextBuffer& out, int level, const std::optional<std::int32_t>& index) {
  AppendBreak(out, level + 1);
  out += "item"sv;
  AppendPosition(out, index);
  out += "\r\n"sv;
}

inline void AppendItemEnd(TTextBuffer& out, int level) {
  AppendIndent(out, level + 1);
  out += "end"sv;
}

// Entries a reading kept, as the formatter lays out a tree's, at level;
// their child blocks too when children (the root's). In formatter.cpp.
void AppendKept(TTextBuffer& out, const TKeptEntries& kept, int level, bool children);

}  // namespace objecttext::detail::layout
