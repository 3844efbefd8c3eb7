// The object text tree: one object block with its header, its property
// entries in writing order, their values and its child blocks. Writing builds
// it from a component, parsing builds it from text, reading turns it into
// objects. It owns everything in it and refers to no live object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <objecttext/extended.h>

namespace objecttext {

struct TObjectTextProperty;
class TObjectTextValue;

// One item of a collection value.
struct TObjectTextItem {
  std::optional<std::int32_t> Index;  // carried, not used by reading
  std::vector<TObjectTextProperty> Properties;
};

enum class TValueKind {
  Integer,   // Int: fits signed 32 bits
  Int64,     // Int: outside the signed 32-bit range
  Extended,  // Extended: 80-bit float
  Single,    // Single
  Currency,  // Int: count of ten-thousandths
  Date,      // Date
  String,    // Str: UTF-16 code units
  Ident,     // Name: at most 255 characters
  False,
  True,
  Nil,
  Null,
  Set,         // Names: element names
  List,        // Values
  Binary,      // Bytes
  Collection,  // Items
};

// A value of one of the kinds above. Made only by the factory functions, so
// that its kind and the data it holds always agree; read through the access
// functions of its kind.
class TObjectTextValue {
 public:
  TObjectTextValue() = default;  // nil

  TValueKind Kind() const noexcept { return kind_; }

  // ---- construction, one per kind; defined after TObjectTextProperty, whose
  // complete type the bodies need (clang instantiates the destructors early) ----
  static TObjectTextValue Integer(std::int32_t v);
  // Integer when v fits 32 bits, Int64 otherwise.
  static TObjectTextValue IntegerOf(std::int64_t v);
  static TObjectTextValue Extended(TExtended v);
  static TObjectTextValue Single(float v);
  static TObjectTextValue Currency(std::int64_t count);
  static TObjectTextValue Date(double v);
  static TObjectTextValue String(std::u16string v);
  static TObjectTextValue Ident(std::string v);
  static TObjectTextValue Word(TValueKind k);  // False..Null
  static TObjectTextValue Set(std::vector<std::string> v);
  static TObjectTextValue List(std::vector<TObjectTextValue> v);
  static TObjectTextValue Binary(std::vector<std::uint8_t> v);
  static TObjectTextValue Collection(std::vector<TObjectTextItem> v);

  // ---- access; each requires the matching kind ----
  std::int64_t Int() const { return std::get<std::int64_t>(data_); }  // Integer, Int64, Currency
  TExtended ExtendedValue() const { return std::get<TExtended>(data_); }
  float SingleValue() const { return std::get<float>(data_); }
  double DateValue() const { return std::get<double>(data_); }
  const std::u16string& Str() const { return std::get<std::u16string>(data_); }
  const std::string& Name() const { return std::get<std::string>(data_); }  // Ident
  const std::vector<std::string>& Names() const {
    return std::get<std::vector<std::string>>(data_);
  }
  const std::vector<TObjectTextValue>& Values() const {
    return std::get<std::vector<TObjectTextValue>>(data_);
  }
  const std::vector<std::uint8_t>& Bytes() const {
    return std::get<std::vector<std::uint8_t>>(data_);
  }
  const std::vector<TObjectTextItem>& Items() const {
    return std::get<std::vector<TObjectTextItem>>(data_);
  }
  std::vector<TObjectTextItem>& Items() { return std::get<std::vector<TObjectTextItem>>(data_); }
  std::vector<TObjectTextValue>& Values() { return std::get<std::vector<TObjectTextValue>>(data_); }

 private:
  using Payload =
      std::variant<std::monostate, std::int64_t, TExtended, float, double, std::u16string,
                   std::string, std::vector<std::string>, std::vector<TObjectTextValue>,
                   std::vector<std::uint8_t>, std::vector<TObjectTextItem>>;

  // The data is made in place, never moved in from a temporary.
  template <class T>
  TObjectTextValue(TValueKind kind, T&& data) : kind_(kind), data_(std::forward<T>(data)) {}

  TValueKind kind_ = TValueKind::Nil;
  Payload data_;
};

// One property entry; Name is a path of names joined by "." for a property of
// a nested object.
struct TObjectTextProperty {
  // Spelled out, so that emplace_back builds one in place with every
  // compiler, also those without aggregate initialisation from parentheses.
  TObjectTextProperty() = default;
  template <class N, class V>
  TObjectTextProperty(N&& name, V&& value)
      : Name(std::forward<N>(name)), Value(std::forward<V>(value)) {}

  std::string Name;
  TObjectTextValue Value;
};

inline TObjectTextValue TObjectTextValue::Integer(std::int32_t v) {
  return {TValueKind::Integer, std::int64_t{v}};
}
inline TObjectTextValue TObjectTextValue::IntegerOf(std::int64_t v) {
  bool fits = v >= INT32_MIN && v <= INT32_MAX;
  return {fits ? TValueKind::Integer : TValueKind::Int64, v};
}
inline TObjectTextValue TObjectTextValue::Extended(TExtended v) {
  return {TValueKind::Extended, v};
}
inline TObjectTextValue TObjectTextValue::Single(float v) {
  return {TValueKind::Single, v};
}
inline TObjectTextValue TObjectTextValue::Currency(std::int64_t count) {
  return {TValueKind::Currency, count};
}
inline TObjectTextValue TObjectTextValue::Date(double v) {
  return {TValueKind::Date, v};
}
inline TObjectTextValue TObjectTextValue::String(std::u16string v) {
  return {TValueKind::String, std::move(v)};
}
inline TObjectTextValue TObjectTextValue::Ident(std::string v) {
  return {TValueKind::Ident, std::move(v)};
}
inline TObjectTextValue TObjectTextValue::Word(TValueKind k) {
  return {k, std::monostate{}};
}
inline TObjectTextValue TObjectTextValue::Set(std::vector<std::string> v) {
  return {TValueKind::Set, std::move(v)};
}
inline TObjectTextValue TObjectTextValue::List(std::vector<TObjectTextValue> v) {
  return {TValueKind::List, std::move(v)};
}
inline TObjectTextValue TObjectTextValue::Binary(std::vector<std::uint8_t> v) {
  return {TValueKind::Binary, std::move(v)};
}
inline TObjectTextValue TObjectTextValue::Collection(std::vector<TObjectTextItem> v) {
  return {TValueKind::Collection, std::move(v)};
}

enum class TNodeKind { Object, Inherited, Inline };

// One object block.
struct TObjectTextNode {
  TNodeKind Kind = TNodeKind::Object;
  std::string ClassName;
  std::string ObjectName;  // may be empty
  std::optional<std::int32_t> ChildPos;
  std::vector<TObjectTextProperty> Properties;
  std::vector<TObjectTextNode> Children;
};

// Names in the tree hold at most this many characters; reading cuts longer ones.
inline constexpr std::size_t MaxNameLength = 255;

// Parsing refuses text nested deeper than this (lists, collections, child
// blocks together), so that no input can exhaust the stack.
inline constexpr int MaxNestingDepth = 1000;

}  // namespace objecttext
