// What the plain writer and reader share: the number forms of a member's
// doubles and singles, one call each way, and the sameness of two values of
// a described member type; and the reading over a source in pieces, for
// the tests. Internal to plainwrite.cpp and plainread.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include <objecttext/export.h>
#include <objecttext/extended.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/readoptions.h>

namespace objecttext::detail {

// The written number of a double or of a single (without its "s"), in the
// member's form, at out with room for kMaxNumberLength; returns its end. An
// infinity or a NaN, which the text does not carry, is not written: null.
char* WritePlainDouble(char* out, double value, TPlainOption::TKind form);
char* WritePlainSingle(char* out, float value, TPlainOption::TKind form);

// The double or single of a number read for a member: in the exact form the
// decimal rounded once, correctly; in the 15 digits its extended value
// rounded, as a component's property reads it. One too large in magnitude
// fails with "Floating point overflow".
double PlainDouble(const TExtended& value, TPlainOption::TKind form);
float PlainSingle(const TExtended& value, TPlainOption::TKind form);

// The double nearest the decimal that value was read from (its Rounding
// tells on which side of value that lies), when the result is a normal
// double or overflows; false, with out untouched, when the general
// rounding is needed. The same bits as TExtended::NearestDouble, which the
// tests check, hence exported.
OBJECTTEXT_API bool NearestDecimalNormalDouble(const TExtended& value, double& out);

// ReadPlain over a source that hands the text over in pieces: the general
// path alone, which takes no short way through the lines (plainlines.h), so
// the tests compare the two readings of one text. Exported for them.
OBJECTTEXT_API void ReadPlainPieces(TTextSource& source, const TPlainType& type, void* object,
                                    const TReadOptions& options = {});

// An integer member's value, and the same stored (the range checked by the
// caller).
std::int64_t PlainInteger(const TPlainOps& ops, const void* at);
void SetPlainInteger(const TPlainOps& ops, void* at, std::int64_t v);

// Whether a and b, of the type ops describes, hold the same value: doubles
// and singles by their bits in the exact form (so -0 is no 0), by value in
// the 15 digits, which write them alike.
bool SamePlain(const TPlainOps& ops, const void* a, const void* b, TPlainOption::TKind form);

}  // namespace objecttext::detail
