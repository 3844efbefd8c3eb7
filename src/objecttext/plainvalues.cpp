/*
 * Converts and compares the values of described plain members, so that writing and reading agree
 * on one number form. Numbers go out through the two write functions, which refuse a value that is
 * not finite, and come in as extended values that are rounded to a double or single, with overflow
 * thrown. Integers pass through the accessors of the member's ops, or straight from memory when
 * there are none. The comparison walks structs and lists recursively and uses those same integer
 * accessors.
 */
#include "objecttext/plainvalues.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/messages.h>

#include "objecttext/extendedmath.h"
#include "objecttext/numberform.h"

namespace objecttext::detail {
namespace {

template <class Float>
bool SameFloat(Float a, Float b, TPlainOption::TKind form) {
  // By value, a NaN differs even from itself; by bits, two identical NaNs are the same.
  if (form == TPlainOption::Digits15) return a == b;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Most doubles read for a plain member: the general rounding's steps took
// a tenth of reading the plain track data (ObjectText_ReadPlain/100000 6 to
// 9 % faster without them).
bool NearestDecimalNormalDouble(const TExtended& value, double& out) {
  // An exact value rounds as itself.
  if (value.Rounding == 0) return NearestNormalDouble(value, out);
  // Below 2^63 (rounded up to it), the decimal has a bit fewer.
  if (value.Exponent < 16383 - 1022 || value.Exponent > 16383 + 1023 ||
      (value.Significand == TExtended::kLeadingBit && value.Rounding > 0))
    return false;
  // The decimal lies strictly inside one unit of the 64 bits, from s to
  // s + 1: never on a half of the 53, so the half bit alone rounds it.
  const std::uint64_t s = value.Significand - static_cast<std::uint64_t>(value.Rounding > 0);
  // With low bits 0x400 in s the decimal lies above the half and goes up; with 0x3FF it lies below
  // and is cut. The exponent changes bias, so 16383, that of 1.0, becomes 1023.
  out = NormalDouble(value.Negative, (s >> 11) + ((s >> 10) & 1), value.Exponent - (16383 - 1023));
  return true;
}

char* WritePlainDouble(char* out, double value, TPlainOption::TKind form) {
  // The caller must test for null before committing the buffer, since no end of the number exists
  // then.
  if (!std::isfinite(value)) return nullptr;
  return form == TPlainOption::Digits15 ? WriteNumber(out, value) : WriteShortestNumber(out, value);
}

char* WritePlainSingle(char* out, float value, TPlainOption::TKind form) {
  if (!std::isfinite(value)) return nullptr;
  // Widening to double is exact, but the shortest form needs the float itself: 0.1f widened would
  // need digits up to 0.10000000149011612.
  return form == TPlainOption::Digits15 ? WriteNumber(out, static_cast<double>(value))
                                        : WriteShortestNumber(out, value);
}

double PlainDouble(const TExtended& value, TPlainOption::TKind form) {
  double d = 0;
  if (form == TPlainOption::Digits15) {
    if (NearestNormalDouble(value, d) && !std::isinf(d)) return d;
    d = value.ToDouble();
  } else if (!NearestDecimalNormalDouble(value, d)) {
    d = value.NearestDouble();
  }
  if (std::isinf(d)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return d;
}

float PlainSingle(const TExtended& value, TPlainOption::TKind form) {
  // Taken from the extended value, not from PlainDouble's result, which would already have been
  // rounded once.
  const float f = form == TPlainOption::Digits15 ? value.ToSingle() : value.NearestSingle();
  if (std::isinf(f)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return f;
}

std::int64_t PlainInteger(const TPlainOps& ops, const void* at) {
  // An accessor goes before Kind; without one, at must point to exactly an int32 or an int64, as
  // Kind says.
  if (ops.Ordinal) return ops.Ordinal(at);
  if (ops.Kind == TPlainKind::Int32) return *static_cast<const std::int32_t*>(at);
  return *static_cast<const std::int64_t*>(at);
}

void SetPlainInteger(const TPlainOps& ops, void* at, std::int64_t v) {
  // Chosen as in PlainInteger. The int32 store keeps only the low 32 bits, so an unchecked 2^32 +
  // 5 would be stored as 5.
  if (ops.SetOrdinal)
    ops.SetOrdinal(at, v);
  else if (ops.Kind == TPlainKind::Int32)
    *static_cast<std::int32_t*>(at) = static_cast<std::int32_t>(v);
  else
    *static_cast<std::int64_t*>(at) = v;
}

bool SamePlain(const TPlainOps& ops, const void* a, const void* b, TPlainOption::TKind form) {
  switch (ops.Kind) {
    case TPlainKind::String:
      return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
    case TPlainKind::Int32:
    case TPlainKind::Int64:
      return PlainInteger(ops, a) == PlainInteger(ops, b);
    case TPlainKind::Bool:
      return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
    case TPlainKind::Double:
      return SameFloat(*static_cast<const double*>(a), *static_cast<const double*>(b), form);
    case TPlainKind::Single:
      return SameFloat(*static_cast<const float*>(a), *static_cast<const float*>(b), form);
    case TPlainKind::Enum:
    case TPlainKind::Set:
      // Ordinal is called without a null test, so the ops of these two kinds must provide it.
      return ops.Ordinal(a) == ops.Ordinal(b);
    case TPlainKind::Binary:
      return *static_cast<const std::vector<std::byte>*>(a) ==
             *static_cast<const std::vector<std::byte>*>(b);
    case TPlainKind::Struct: {
      // Each member is compared in its own form, not the one passed in, and the first difference
      // ends the walk.
      const TPlainType& type = *ops.Type();
      for (std::size_t i = 0; i < type.Count; ++i) {
        const TPlainMember& m = type.Members[i];
        if (!SamePlain(*m.Ops, m.Address(const_cast<void*>(a)), m.Address(const_cast<void*>(b)),
                       m.Form))
          return false;
      }
      return true;
    }
    case TPlainKind::List:
    case TPlainKind::Optional: {
      // Comparing counts first keeps At within both containers and tells an empty optional from a
      // filled one. Elements are then matched by position, in the form of the member holding the
      // list.
      const std::size_t n = ops.Count(a);
      if (n != ops.Count(b)) return false;
      for (std::size_t i = 0; i < n; ++i)
        if (!SamePlain(*ops.Inner, ops.At(a, i), ops.At(b, i), form)) return false;
      return true;
    }
    case TPlainKind::Collection:
    case TPlainKind::Pointer:
    case TPlainKind::Map:
      // Always written when they hold anything; only their emptiness counts.
      return ops.Count(a) == 0 && ops.Count(b) == 0;
    case TPlainKind::Kept:
      return true;  // never an entry
  }
  return false;
}

}  // namespace objecttext::detail
