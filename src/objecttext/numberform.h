// The written form of numbers in object text: 15 significant digits, rounded
// half away from zero on the exact binary value, "." as decimal separator,
// never depending on any locale.
#pragma once

#include <string>

#include <objecttext/export.h>

namespace objecttext {

// Fixed form for decimal exponents -3 to 15, exponent form otherwise;
// "INF", "-INF", "NAN", "-NAN" for the special values.
OBJECTTEXT_API std::string FormatNumber(long double value);

// Appends the same form to out (no temporary string in the writer's loop).
OBJECTTEXT_API void AppendNumber(std::string& out, long double value);

}  // namespace objecttext
