// A value read applied to a property: the one function that says which
// values each kind of property takes (ApplyScalar, ApplyValue), for a value
// as the text's grammar read it and for a tree's value alike, with the paths
// of entries, the design position and the wrapping of an entry's failure.
// Apart from the reading sink (reader.cpp), whose steps and failures' places
// are another concern; the two functions on its entry path are inline here.
// Internal to the reader.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <objecttext/extended.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/tree.h>

#include "objecttext/entryvalue.h"
#include "objecttext/extendedmath.h"
#include "objecttext/propertytable.h"
#include "objecttext/propertyvalues.h"

namespace objecttext::detail {

// Whether a failure is of a name in an entry's path rather than of its
// value: its place tells the class the name was looked up in.
bool IsNameFailure(const rtl::Exception& e);

// The place of a failure seen from one step further out, the failure's own
// message kept as its cause. Built only when a failure passes.
rtl::TTextPlace PlaceThrough(std::string_view step, const rtl::Exception& inner);

// "Error reading %s%s%s: %s" for a failure of the entry name on instance.
std::string ErrorReadingMessage(const rtl::TPersistent& instance, std::string_view name,
                                std::string_view message);

// The failure of the entry name on instance, wrapped, with its path.
[[noreturn]] void ThrowWrapped(const rtl::TPersistent& instance, std::string_view name,
                               const rtl::Exception& inner);

// Tells a list its held-back changes while a failure is already on its way
// out: that failure is the one to report, so what the list's Update throws
// then is dropped.
void EndUpdateQuietly(rtl::TCollection& list) noexcept;

// The list that an entry with a collection value fills, held back from
// telling its changes until EndUpdate; the checks of ApplyValue, made before
// any item is known.
rtl::TCollection& BeginCollectionValue(rtl::TPersistent& instance, std::string_view path);

// The value of an entry applied to the property prop of object. A
// collection's items are read from here, every other value out of line:
// this frame is one of each level of a tree's nested collections, and stays
// small.
void ApplyValue(rtl::TPersistent& object, const rtl::TPropInfo& prop, const TEntryValue& value);

// An entry applied to instance, the one way of every reading: the property
// its path names, or the design position. A failure comes out wrapped as
// the entry's.
void ApplyProperty(rtl::TPersistent& instance, std::string_view name, const TEntryValue& value);

// Nearest double of an extended value; one whose nearest double would be an
// infinity overflows.
inline double ToDouble(const TExtended& value) {
  double d = 0;
  if (detail::NearestNormalDouble(value, d) && !std::isinf(d)) return d;  // mostly, inline
  d = value.ToDouble();
  if (std::isinf(d)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return d;
}

// The double of a property that asks for exact numbers: the decimal read
// rounded once, correctly, instead of its extended value rounded again.
// Out of line: the common property takes the inline path.
double ToExactDouble(const TExtended& value);

inline double ToDouble(const rtl::TPropInfo& prop, const TExtended& value) {
  return prop.Exact ? ToExactDouble(value) : ToDouble(value);
}

// ApplyValue for every kind but a collection.
inline void ApplyScalar(rtl::TPersistent& object, const rtl::TPropInfo& prop,
                        const TEntryValue& value) {
  switch (prop.Kind) {
    case rtl::TPropKind::String:
      // A string in the code page as it stands in the text: a field takes
      // its characters without a string made for them.
      if (value.Form == TEntryValue::TForm::Ansi) {
        if (prop.AssignString)
          prop.AssignString(object, value.Ansi);
        else
          prop.SetString(object, std::string(value.Ansi));
        return;
      }
      if (!value.Is(TValueKind::String)) InvalidValue();
      prop.SetString(object, detail::AnsiOf(value.Tree->Units()));
      return;
    case rtl::TPropKind::Integer: {
      std::int32_t number = 0;
      if (!value.Int32Of(number)) InvalidValue();
      prop.SetInteger(object, number);
      return;
    }
    case rtl::TPropKind::Double: {
      TExtended number;
      std::int64_t whole = 0;
      if (value.ExtendedOf(number)) prop.SetDouble(object, ToDouble(prop, number));
      // A whole double below 10^15 is written without a point, so a 64-bit
      // integer is taken too: otherwise such a value could not come back.
      else if (value.IntegerOf(whole))
        prop.SetDouble(object, static_cast<double>(whole));
      else
        InvalidValue();
      return;
    }
    case rtl::TPropKind::Object:
      // A sub-object is never assigned; its properties are read through paths.
      InvalidValue();
    default:
      if (value.Form == TEntryValue::TForm::Tree)
        detail::StoreValue(object, prop, *value.Tree);
      else
        detail::StoreValue(object, prop, value.Take());
      return;
  }
}

// ApplyProperty through the table of instance's class: a name found there
// is applied straight away, any other (a path, the design position, an
// unknown name) resolved.
inline void ApplyEntry(rtl::TPersistent& instance, TPropertyTable& table, std::string_view name,
                       const TEntryValue& value) {
  const detail::TFound found = table.Find(name);
  if (!found) {
    ApplyProperty(instance, name, value);
    return;
  }
  try {
    if (found.Prop->Kind == rtl::TPropKind::Collection)
      ApplyValue(instance, *found.Prop, value);
    else
      ApplyScalar(instance, *found.Prop, value);
  } catch (const rtl::Exception& e) {
    ThrowWrapped(instance, name, e);
  }
}

}  // namespace objecttext::detail
