// Minimal "%s" / "%d" formatting for the message texts; no locale, no printf.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include <objecttext/export.h>

namespace rtl {

using FormatArg = std::variant<std::string_view, std::int64_t>;

// Replaces each "%s" or "%d" of pattern, left to right, by the next argument
// (strings unchanged, integers in decimal). "%%" gives "%".
OBJECTTEXT_API std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

// Decimal digits of value, "-" in front when negative.
OBJECTTEXT_API std::string IntToStr(std::int64_t value);

}  // namespace rtl
