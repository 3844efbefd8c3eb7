// The system's ANSI code page, Windows-1252, and its conversions to and from
// UTF-16 (object text strings, the window's text) and UTF-8 (terminals);
// and UTF-8 to and from UTF-16 for Unicode string properties.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <objecttext/export.h>

namespace rtl {

// The UTF-16 code unit of one Windows-1252 byte. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same value, so every byte survives a round trip.
OBJECTTEXT_API char16_t AnsiCharToUnicode(unsigned char c) noexcept;

// The Windows-1252 byte for one code unit, or '?' when the code page lacks it.
OBJECTTEXT_API char UnicodeCharToAnsi(char16_t c) noexcept;

OBJECTTEXT_API std::u16string AnsiToUnicode(std::string_view ansi);

// Characters that Windows-1252 lacks become "?"; a surrogate pair is one
// character and gives one "?".
OBJECTTEXT_API std::string UnicodeToAnsi(std::u16string_view text);

// UTF-8 helpers for the command-line tool.
struct Utf8Error {
  std::size_t offset;  // byte offset of the first byte that is not valid UTF-8
};

// Validates UTF-8 and converts it to Windows-1252 ("?" for what it lacks).
// Returns the offset of the first invalid byte instead when there is one.
OBJECTTEXT_API std::optional<Utf8Error> Utf8ToAnsi(std::string_view utf8, std::string& out);

OBJECTTEXT_API std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to UTF-16 and back without the code page, so that every character
// survives. A byte that is not part of well-formed UTF-8, or a surrogate
// without its partner, becomes U+FFFD.
OBJECTTEXT_API std::u16string Utf8ToUnicode(std::string_view utf8);
OBJECTTEXT_API std::string UnicodeToUtf8(std::u16string_view text);

}  // namespace rtl
