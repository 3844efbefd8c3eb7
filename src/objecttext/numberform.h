// The written form of numbers in object text: 15 significant digits, rounded
// half away from zero on the exact binary value, "." as decimal separator,
// never depending on any locale.
#pragma once

#include <cstddef>
#include <string>

#include <objecttext/export.h>
#include <objecttext/extended.h>

namespace objecttext {

// Fixed form for decimal exponents -3 to 15, exponent form otherwise;
// "INF", "-INF", "NAN", "-NAN" for the special values.
OBJECTTEXT_API std::string FormatNumber(const TExtended& value);
// A double (and so a single, a date) as the extended value it is.
OBJECTTEXT_API std::string FormatNumber(double value);

// Appends the same form to out (no temporary string in the writer's loop).
OBJECTTEXT_API void AppendNumber(std::string& out, const TExtended& value);
OBJECTTEXT_API void AppendNumber(std::string& out, double value);

// The room the form needs: a sign, 17 digits, a point, "E" and an exponent
// of five take 25 characters, but the layout copies digits in blocks of 16
// (WriteDecimal), which reach 33.
inline constexpr std::size_t kMaxNumberLength = 33;

// Writes the same form at out, which has room for kMaxNumberLength
// characters, and returns its end. Characters of that room past the end
// may be overwritten too.
OBJECTTEXT_API char* WriteNumber(char* out, const TExtended& value);
OBJECTTEXT_API char* WriteNumber(char* out, double value);

// The same for a finite value; null, writing nothing, for an infinity or a
// NaN. Tells them apart only past the common range.
OBJECTTEXT_API char* WriteFiniteNumber(char* out, double value);

// The exact form: the shortest digits that read back as the same double or
// single (at most 17 or 9), laid out by the rules of the 15 digits; zero is
// "0" and a negative zero "-0.0", so that reading keeps its sign. Writes
// "INF", "NAN" and their negatives for the special values, which reading
// does not take.
OBJECTTEXT_API char* WriteShortestNumber(char* out, double value);
OBJECTTEXT_API char* WriteShortestNumber(char* out, float value);

namespace detail {
// The same form of a double through the exact path alone, which the fast
// paths for doubles must agree with; for tests.
OBJECTTEXT_API char* WriteNumberExactly(char* out, double value);
// The exact form of a double with its digits from std::to_chars alone, which
// the shortest form's own digits must agree with; for tests.
OBJECTTEXT_API char* WriteShortestNumberByLibrary(char* out, double value);
}  // namespace detail

}  // namespace objecttext
