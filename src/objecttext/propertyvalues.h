// The property kinds beyond string, integer, double and collection, in both
// directions: which value a property of such a kind is written as (or that
// it is left out), and which values reading stores into one.
#pragma once

#include <optional>

#include <objecttext/rtl/classes.h>
#include <objecttext/tree.h>

namespace objecttext::detail {

// Whether WrittenValue and StoreValue handle the kind: boolean, enumeration,
// set, 64-bit integer, single, Unicode string and binary.
bool IsValueKind(rtl::TPropKind kind) noexcept;

// The value written for such a property, or none when its value is the
// default (declared, or for single, Unicode string and binary: zero, empty,
// empty when none is declared).
std::optional<TObjectTextValue> WrittenValue(const rtl::TPersistent& object,
                                             const rtl::TPropInfo& prop);

// Stores a read value into such a property. Fails with "Invalid property
// value" (EReadError) for a value of a kind the property does not take, and
// with "Floating point overflow" (EOverflow) for a float beyond a single.
void StoreValue(rtl::TPersistent& object, const rtl::TPropInfo& prop,
                const TObjectTextValue& value);

}  // namespace objecttext::detail
