/*
 * Converts the property kinds that IsValueKind names between an object and the tree's values, in
 * both directions. WrittenValue calls the property's getter, leaves out a default, fails on a
 * value the text could not bring back and otherwise builds a tree value. StoreValue checks the
 * tree value's kind, converts it and calls the setter last, so a refused value leaves the property
 * as it was. The two switches and IsValueKind must list the same kinds. No state is kept between
 * calls.
 */
#include "objecttext/propertyvalues.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

namespace objecttext::detail {

// The reader's IsUnknown recognises this failure by its class and its exact message when a policy
// passes over an entry, so changing either here changes what can be passed over.
void InvalidValue() {
  throw rtl::EReadError(std::string(rtl::msg::InvalidPropertyValue));
}

namespace {

// Without a declared default nothing matches, so even false or 0 is then written.
bool IsDefault(const rtl::TPropInfo& prop, std::int64_t v) {
  return prop.Default && *prop.Default == v;
}

// The element names of a set's bits, in the order of the values.
std::vector<std::string> SetNames(const rtl::TEnumInfo& names, std::uint64_t bits) {
  std::vector<std::string> out;
  // The bound of 64 keeps the shift defined for an enumeration with more names than the mask has
  // bits.
  for (std::size_t i = 0; i < names.Names.size() && i < 64; ++i)
    if ((bits >> i) & 1) out.emplace_back(names.Names[i]);
  return out;
}

// The nearest single of an extended value (of the decimal it was read from,
// for an exact property); one whose nearest single would be an infinity
// overflows, as a double does.
float ToSingle(const rtl::TPropInfo& prop, const TExtended& value) {
  const float f = prop.Exact ? value.NearestSingle() : value.ToSingle();
  // Tested after the rounding: 1e39 is a finite extended value but lies beyond the largest single,
  // about 3.4e38.
  if (std::isinf(f)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return f;
}

// Writing fails for a value whose text would not read back as it: an
// enumeration or set value without a name, text that is not UTF-8.
[[noreturn]] void FailUnnamed(const rtl::TPersistent& object, const rtl::TPropInfo& prop,
                              std::int64_t v) {
  // For an enumeration v is the value itself, for a set the number of its lowest bit without a
  // name.
  throw rtl::EConvertError(rtl::Format(rtl::msg::UnnamedValue, {object.ClassName(), prop.Name, v}));
}
[[noreturn]] void FailNotUtf8(const rtl::TPersistent& object, const rtl::TPropInfo& prop) {
  throw rtl::EConvertError(rtl::Format(rtl::msg::NotUtf8, {object.ClassName(), prop.Name}));
}

}  // namespace

// A tree's string in UTF-8, without a UTF-16 copy of a narrow one: a unit
// below 256 is one character, of one byte below 128 and two from there.
std::string Utf8Of(const TStringUnits& units) {
  if (!units.IsNarrow()) return rtl::UnicodeToUtf8(units.Wide());
  std::string utf8;
  // A lower bound only: each unit from 128 up adds one byte more.
  utf8.reserve(units.Size());
  for (const std::uint8_t unit : units.Narrow()) {
    if (unit < 0x80) {
      utf8 += static_cast<char>(unit);
    } else {
      // For example, unit 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      utf8 += static_cast<char>(0xC0 | (unit >> 6));
      utf8 += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return utf8;
}

// A tree's string in the code page, without a UTF-16 copy of a narrow one.
std::string AnsiOf(const TStringUnits& units) {
  if (!units.IsNarrow()) return rtl::UnicodeToAnsi(units.Wide());
  // Units below 256 hold no surrogate, so each is one character.
  std::string ansi(units.Size(), '\0');
  std::transform(units.Narrow().begin(), units.Narrow().end(), ansi.begin(),
                 [](std::uint8_t unit) { return rtl::UnicodeCharToAnsi(unit); });
  return ansi;
}

void FailNotFinite(const rtl::TPersistent& object, const rtl::TPropInfo& prop, double v) {
  // NaN is asked for first, as it compares false with 0 and would otherwise be named INF.
  const std::string_view value = std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
  throw rtl::EConvertError(
      rtl::Format(rtl::msg::NotFiniteNumber, {object.ClassName(), prop.Name, value}));
}

bool IsExactDefault(const rtl::TPropInfo& prop, double v) noexcept {
  // Bits are compared because == takes -0 and +0 as equal.
  return std::bit_cast<std::uint64_t>(v) ==
         std::bit_cast<std::uint64_t>(prop.FloatDefault.value_or(0.0));
}

bool IsValueKind(rtl::TPropKind kind) noexcept {
  switch (kind) {
    case rtl::TPropKind::Boolean:
    case rtl::TPropKind::Enumeration:
    case rtl::TPropKind::Set:
    case rtl::TPropKind::Int64:
    case rtl::TPropKind::Single:
    case rtl::TPropKind::WideString:
    case rtl::TPropKind::Binary:
      return true;
    // WrittenValue returns none for these kinds too, just as for a default, so its result alone
    // does not tell the two apart.
    default:
      return false;
  }
}

std::optional<TObjectTextValue> WrittenValue(const rtl::TPersistent& object,
                                             const rtl::TPropInfo& prop) {
  switch (prop.Kind) {
    case rtl::TPropKind::Boolean: {
      const bool v = prop.GetBoolean(object);
      if (IsDefault(prop, v)) return std::nullopt;
      return TObjectTextValue::Word(v ? TValueKind::True : TValueKind::False);
    }
    case rtl::TPropKind::Enumeration: {
      const std::int64_t v = prop.GetOrdinal(object);
      // The default is tested before the range, so a declared default without a name is left out
      // instead of failing.
      if (IsDefault(prop, v)) return std::nullopt;
      if (v < 0 || static_cast<std::uint64_t>(v) >= prop.Enum->Names.size())
        FailUnnamed(object, prop, v);
      return TObjectTextValue::Ident(std::string(prop.Enum->Names[static_cast<std::size_t>(v)]));
    }
    case rtl::TPropKind::Set: {
      const std::int64_t bits = prop.GetOrdinal(object);
      if (IsDefault(prop, bits)) return std::nullopt;
      const std::size_t named = prop.Enum->Names.size();
      // Shifting out the named bits leaves those without a name. With 3 names and bits 48 (bits 4
      // and 5), 48 >> 3 is 6, whose lowest set bit is 1, so 1 + 3 = 4 is reported. With 64 names
      // or more every bit has one, and the shift would be undefined.
      if (named < 64 && (static_cast<std::uint64_t>(bits) >> named) != 0)
        FailUnnamed(object, prop,
                    std::countr_zero(static_cast<std::uint64_t>(bits) >> named) +
                        static_cast<std::int64_t>(named));
      return TObjectTextValue::Set(SetNames(*prop.Enum, static_cast<std::uint64_t>(bits)));
    }
    case rtl::TPropKind::Int64: {
      const std::int64_t v = prop.GetInt64(object);
      if (IsDefault(prop, v)) return std::nullopt;
      return TObjectTextValue::IntegerOf(v);
    }
    case rtl::TPropKind::Single: {
      const float v = prop.GetSingle(object);
      if (prop.Exact) {
        if (IsExactDefault(prop, static_cast<double>(v))) return std::nullopt;
        return TObjectTextValue::ExactSingle(Finite(object, prop, v));
      }
      // Unlike the exact form, -0 equals 0 here and is left out. A NaN equals nothing, so it
      // reaches Finite and fails there.
      if (prop.FloatDefault ? static_cast<double>(v) == *prop.FloatDefault : v == 0)
        return std::nullopt;
      return TObjectTextValue::Single(Finite(object, prop, v));
    }
    case rtl::TPropKind::WideString: {
      std::string scratch;
      // The reference may be to scratch, which therefore has to live as long as v.
      const std::string& v = prop.GetString(object, scratch);
      if (prop.StringDefault ? v == *prop.StringDefault : v.empty()) return std::nullopt;
      std::u16string units = rtl::Utf8ToUnicode(v);
      // Bytes that are no UTF-8 become U+FFFD, which reads back as other bytes.
      if (rtl::UnicodeToUtf8(units) != v) FailNotUtf8(object, prop);
      return TObjectTextValue::String(units);
    }
    case rtl::TPropKind::Binary: {
      std::vector<std::byte> scratch;
      const std::vector<std::byte>& v = prop.GetBinary(object, scratch);
      // Only emptiness counts here; no declared default is consulted.
      if (v.empty()) return std::nullopt;
      std::vector<std::uint8_t> bytes(v.size());
      for (std::size_t i = 0; i < v.size(); ++i) bytes[i] = static_cast<std::uint8_t>(v[i]);
      return TObjectTextValue::Binary(std::move(bytes));
    }
    default:
      return std::nullopt;
  }
}

void StoreValue(rtl::TPersistent& object, const rtl::TPropInfo& prop,
                const TObjectTextValue& value) {
  switch (prop.Kind) {
    case rtl::TPropKind::Boolean:
      if (value.Kind() != TValueKind::True && value.Kind() != TValueKind::False) InvalidValue();
      prop.SetBoolean(object, value.Kind() == TValueKind::True);
      return;
    case rtl::TPropKind::Enumeration: {
      if (value.Kind() != TValueKind::Ident) InvalidValue();
      // Find gives a negative number for a name the enumeration lacks.
      const int v = prop.Enum->Find(value.Name());
      if (v < 0) InvalidValue();
      prop.SetOrdinal(object, v);
      return;
    }
    case rtl::TPropKind::Set: {
      if (value.Kind() != TValueKind::Set) InvalidValue();
      // Bits are gathered first and stored once, so an unknown name stores nothing. Elements at
      // positions 2 and 0 give 4 | 1 = 5; a repeated name changes nothing, and an empty set stores
      // 0.
      std::uint64_t bits = 0;
      for (const std::string& element : value.Names()) {
        const int v = prop.Enum->Find(element);
        if (v < 0) InvalidValue();
        bits |= std::uint64_t{1} << v;
      }
      prop.SetOrdinal(object, static_cast<std::int64_t>(bits));
      return;
    }
    case rtl::TPropKind::Int64:
      if (value.Kind() != TValueKind::Integer && value.Kind() != TValueKind::Int64) InvalidValue();
      prop.SetInt64(object, value.Int());
      return;
    case rtl::TPropKind::Single:
      // A value already single is stored without rounding; an extended one goes through ToSingle
      // and may overflow. Integers are refused, though ApplyScalar takes them for a double.
      if (value.Kind() == TValueKind::Single)
        prop.SetSingle(object, value.SingleValue());
      else if (value.Kind() == TValueKind::Extended)
        prop.SetSingle(object, ToSingle(prop, value.ExtendedValue()));
      else
        InvalidValue();
      return;
    case rtl::TPropKind::WideString:
      if (value.Kind() != TValueKind::String) InvalidValue();
      // This kind holds UTF-8, as WrittenValue expects when it decodes it; ApplyScalar stores the
      // plain string kind in the code page instead.
      prop.SetString(object, Utf8Of(value.Units()));
      return;
    case rtl::TPropKind::Binary: {
      if (value.Kind() != TValueKind::Binary) InvalidValue();
      const std::vector<std::uint8_t>& bytes = value.Bytes();
      std::vector<std::byte> v(bytes.size());
      for (std::size_t i = 0; i < bytes.size(); ++i) v[i] = static_cast<std::byte>(bytes[i]);
      prop.SetBinary(object, std::move(v));
      return;
    }
    default:
      // A kind not listed fails here, where WrittenValue quietly returns none.
      InvalidValue();
  }
}

}  // namespace objecttext::detail
