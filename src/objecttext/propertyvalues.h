// The property kinds beyond string, integer, double and collection, in both
// directions: which value a property of such a kind is written as (or that
// it is left out), and which values reading stores into one.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include <objecttext/rtl/classes.h>
#include <objecttext/tree.h>

namespace objecttext::detail {

// Fails with "Invalid property value" (EReadError): a value of a kind the
// property or member does not take, as every reading refuses it.
[[noreturn]] void InvalidValue();

// A tree's string in UTF-8, or in the code page (Windows-1252), without a
// UTF-16 copy of one whose units are all below 256.
std::string Utf8Of(const TStringUnits& units);
std::string AnsiOf(const TStringUnits& units);

// Fails with EConvertError: object's property prop holds an infinity or a
// NaN, for which the text has no form that reads back.
[[noreturn]] void FailNotFinite(const rtl::TPersistent& object, const rtl::TPropInfo& prop,
                                double v);

// A double or single to be written: v itself when it is finite.
template <class Float>
Float Finite(const rtl::TPersistent& object, const rtl::TPropInfo& prop, Float v) {
  if (!std::isfinite(v)) FailNotFinite(object, prop, static_cast<double>(v));
  return v;
}

// Whether a double or single in the exact form is left out: when it has the
// bits of its declared default, or of +0 without one (-0 is written).
bool IsExactDefault(const rtl::TPropInfo& prop, double v) noexcept;

// Whether WrittenValue and StoreValue handle the kind: boolean, enumeration,
// set, 64-bit integer, single, Unicode string and binary.
bool IsValueKind(rtl::TPropKind kind) noexcept;

// The value written for such a property, or none when its value is the
// default (declared, or for single, Unicode string and binary: zero, empty,
// empty when none is declared). Fails with EConvertError for a value whose
// text would not read back as it: an infinity or a NaN, an enumeration or
// set value without a name, a Unicode string that is not UTF-8.
std::optional<TObjectTextValue> WrittenValue(const rtl::TPersistent& object,
                                             const rtl::TPropInfo& prop);

// Stores a read value into such a property. Fails with "Invalid property
// value" (EReadError) for a value of a kind the property does not take, and
// with "Floating point overflow" (EOverflow) for a float beyond a single.
void StoreValue(rtl::TPersistent& object, const rtl::TPropInfo& prop,
                const TObjectTextValue& value);

}  // namespace objecttext::detail
