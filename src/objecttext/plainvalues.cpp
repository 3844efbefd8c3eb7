#include "objecttext/plainvalues.h"

#include <charconv>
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

// The shortest digits that read back as the same value, from std::to_chars,
// laid out by the rules of the 15-digit form: fixed for decimal exponents -3
// to 15, exponent form otherwise; a negative zero keeps its sign as "-0.0".
template <class Float>
char* WriteShortest(char* out, Float value) {
  if (!std::isfinite(value)) return WriteNumber(out, static_cast<double>(value));
  if (value == 0) {
    const std::string_view zero = std::signbit(value) ? "-0.0" : "0";
    std::memcpy(out, zero.data(), zero.size());
    return out + zero.size();
  }
  char sci[32];
  *std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific).ptr = '\0';
  const char* p = sci;
  if (*p == '-') *out++ = *p++;
  char digits[20];
  std::size_t n = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  // The value is 0.d1d2... times 10^e.
  ++p;
  const bool below = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int e = 0;
  for (; *p != '\0'; ++p) e = e * 10 + (*p - '0');
  e = (below ? -e : e) + 1;
  while (n > 1 && digits[n - 1] == '0') --n;
  if (e >= -3 && e <= 15) {
    if (e > 0) {
      for (int i = 0; i < e; ++i) *out++ = static_cast<std::size_t>(i) < n ? digits[i] : '0';
      if (n > static_cast<std::size_t>(e)) {
        *out++ = '.';
        for (std::size_t i = static_cast<std::size_t>(e); i < n; ++i) *out++ = digits[i];
      }
    } else {
      *out++ = '0';
      *out++ = '.';
      for (int i = 0; i < -e; ++i) *out++ = '0';
      for (std::size_t i = 0; i < n; ++i) *out++ = digits[i];
    }
    return out;
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    for (std::size_t i = 1; i < n; ++i) *out++ = digits[i];
  }
  *out++ = 'E';
  return std::to_chars(out, out + 8, e - 1).ptr;
}

template <class Float>
bool SameFloat(Float a, Float b, TPlainOption::TKind form) {
  if (form == TPlainOption::Digits15) return a == b;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

char* WritePlainDouble(char* out, double value, TPlainOption::TKind form) {
  if (form == TPlainOption::Digits15) return WriteNumber(out, value);
  return WriteShortest(out, value);
}

char* WritePlainSingle(char* out, float value, TPlainOption::TKind form) {
  if (form == TPlainOption::Digits15) return WriteNumber(out, static_cast<double>(value));
  return WriteShortest(out, value);
}

double PlainDouble(const TExtended& value) {
  double d = 0;
  if (NearestNormalDouble(value, d) && !std::isinf(d)) return d;
  d = value.ToDouble();
  if (std::isinf(d)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return d;
}

float PlainSingle(const TExtended& value) {
  const float f = value.ToSingle();
  if (std::isinf(f)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return f;
}

std::int64_t PlainInteger(const TPlainOps& ops, const void* at) {
  if (ops.Ordinal) return ops.Ordinal(at);
  if (ops.Kind == TPlainKind::Int32) return *static_cast<const std::int32_t*>(at);
  return *static_cast<const std::int64_t*>(at);
}

void SetPlainInteger(const TPlainOps& ops, void* at, std::int64_t v) {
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
      return ops.Ordinal(a) == ops.Ordinal(b);
    case TPlainKind::Binary:
      return *static_cast<const std::vector<std::byte>*>(a) ==
             *static_cast<const std::vector<std::byte>*>(b);
    case TPlainKind::Struct: {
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
  }
  return false;
}

}  // namespace objecttext::detail
