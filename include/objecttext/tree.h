// The object text tree: one object block with its header, its property
// entries in writing order, their values and its child blocks. Writing builds
// it from a component, parsing builds it from text, reading turns it into
// objects. It owns everything in it and refers to no live object.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/rtl/ascii.h>

#include <objecttext/export.h>
#include <objecttext/extended.h>

namespace objecttext {

struct TObjectTextProperty;
class TObjectTextValue;

// One item of a collection value.
struct TObjectTextItem {
  std::optional<std::int32_t> Index;  // carried, not used by reading
  std::vector<TObjectTextProperty> Properties;
};

enum class TValueKind : std::uint8_t {
  Integer,   // Int: fits signed 32 bits
  Int64,     // Int: outside the signed 32-bit range
  Extended,  // Extended: 80-bit float
  Single,    // Single
  Currency,  // Int: count of ten-thousandths
  Date,      // Date
  String,    // Str, Units: UTF-16 code units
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

// A string value's UTF-16 code units where the value holds them, without a
// copy: one byte per unit when every unit is below 256 (the unit is the
// byte, as in Latin-1, not the code page), two bytes per unit otherwise.
// Valid while the value it came from is neither changed nor destroyed.
class TStringUnits {
 public:
  std::size_t Size() const noexcept { return size_; }
  bool IsNarrow() const noexcept { return narrow_; }
  char16_t operator[](std::size_t i) const noexcept {
    return narrow_ ? char16_t{static_cast<const std::uint8_t*>(data_)[i]}
                   : static_cast<const char16_t*>(data_)[i];
  }
  // The units one byte each; requires IsNarrow().
  std::span<const std::uint8_t> Narrow() const noexcept {
    return {static_cast<const std::uint8_t*>(data_), size_};
  }
  // The units two bytes each; requires !IsNarrow().
  std::u16string_view Wide() const noexcept { return {static_cast<const char16_t*>(data_), size_}; }

 private:
  friend class TObjectTextValue;
  TStringUnits(const void* data, std::size_t size, bool narrow) noexcept
      : data_(data), size_(size), narrow_(narrow) {}

  const void* data_;
  std::size_t size_;
  bool narrow_;
};

// A value of one of the kinds above. Made only by the factory functions, so
// that its kind and the data it holds always agree; read through the access
// functions of its kind. How it holds its data is its own and may change
// from one version to the next; only these functions are promised.
class OBJECTTEXT_API TObjectTextValue {
 public:
  TObjectTextValue() noexcept = default;  // nil
  TObjectTextValue(const TObjectTextValue& other);
  TObjectTextValue(TObjectTextValue&& other) noexcept { Take(other); }
  TObjectTextValue& operator=(const TObjectTextValue& other);
  TObjectTextValue& operator=(TObjectTextValue&& other) noexcept {
    // Taken first: other may be part of what this value owns (an element of
    // its list), which freeing this value would free.
    TObjectTextValue taken(std::move(other));
    Free();
    Take(taken);
    return *this;
  }
  ~TObjectTextValue() { Free(); }

  TValueKind Kind() const noexcept { return kind_; }
  // Made by ExactDouble or ExactSingle.
  bool IsExact() const noexcept {
    return (kind_ == TValueKind::Extended || kind_ == TValueKind::Single) && form_ == kExact;
  }

  // ---- construction, one per kind ----
  static TObjectTextValue Integer(std::int32_t v);
  // Integer when v fits 32 bits, Int64 otherwise.
  static TObjectTextValue IntegerOf(std::int64_t v);
  static TObjectTextValue Extended(TExtended v);
  static TObjectTextValue Single(float v);
  // An Extended holding v, or a Single, written in the shortest digits that
  // read back as v bit for bit (the exact form) instead of in 15 digits.
  static TObjectTextValue ExactDouble(double v);
  static TObjectTextValue ExactSingle(float v);
  static TObjectTextValue Currency(std::int64_t count);
  static TObjectTextValue Date(double v);
  static TObjectTextValue String(std::u16string_view units);
  // A string whose units are all below 256, given one byte per unit (each
  // byte its unit, as in Latin-1).
  static TObjectTextValue NarrowString(std::string_view units);
  // A string given as Windows-1252 bytes, each byte one unit through the
  // code page.
  static TObjectTextValue AnsiString(std::string_view ansi);
  static TObjectTextValue Ident(std::string v);
  static TObjectTextValue Word(TValueKind k);  // False..Null
  static TObjectTextValue Set(std::vector<std::string> v);
  static TObjectTextValue List(std::vector<TObjectTextValue> v);
  static TObjectTextValue Binary(std::vector<std::uint8_t> v);
  static TObjectTextValue Collection(std::vector<TObjectTextItem> v);

  // ---- access; each requires the matching kind and throws
  // std::bad_variant_access for another ----
  std::int64_t Int() const {  // Integer, Int64, Currency
    Require(kind_ == TValueKind::Integer || kind_ == TValueKind::Int64 ||
            kind_ == TValueKind::Currency);
    return Load<std::int64_t>();
  }
  TExtended ExtendedValue() const {
    Require(kind_ == TValueKind::Extended);
    return Load<TExtended>();
  }
  float SingleValue() const {
    Require(kind_ == TValueKind::Single);
    return Load<float>();
  }
  double DateValue() const {
    Require(kind_ == TValueKind::Date);
    return Load<double>();
  }
  // The string's units, made into a string; Units() reads them in place.
  std::u16string Str() const;
  TStringUnits Units() const;
  const std::string& Name() const { return *Heap<std::string>(TValueKind::Ident); }
  const std::vector<std::string>& Names() const {
    return *Heap<std::vector<std::string>>(TValueKind::Set);
  }
  const std::vector<TObjectTextValue>& Values() const {
    return *Heap<std::vector<TObjectTextValue>>(TValueKind::List);
  }
  const std::vector<std::uint8_t>& Bytes() const {
    return *Heap<std::vector<std::uint8_t>>(TValueKind::Binary);
  }
  const std::vector<TObjectTextItem>& Items() const {
    return *Heap<std::vector<TObjectTextItem>>(TValueKind::Collection);
  }
  std::vector<TObjectTextItem>& Items() {
    return *Heap<std::vector<TObjectTextItem>>(TValueKind::Collection);
  }
  std::vector<TObjectTextValue>& Values() {
    return *Heap<std::vector<TObjectTextValue>>(TValueKind::List);
  }

 private:
  // The representation, described and checked in tree.cpp.
  static constexpr std::uint8_t kWide = 0x40;
  static constexpr std::uint8_t kLong = 0x80;
  static constexpr std::uint8_t kCountMask = 0x3F;
  static constexpr std::uint8_t kExact = 1;
  static constexpr std::size_t kInlineBytes = 22;

  template <class T>
  T Load(std::size_t offset = 0) const noexcept {
    T v;
    std::memcpy(&v, bytes_ + offset, sizeof v);
    return v;
  }
  template <class T>
  void Store(const T& v, std::size_t offset = 0) noexcept {
    std::memcpy(bytes_ + offset, &v, sizeof v);
  }
  template <class T>
  T* Heap() const noexcept {
    assert(OwnsHeap() && "the value's kind holds no such data");
    return static_cast<T*>(Load<void*>());
  }
  // The owned data of a value that must be of the given kind.
  template <class T>
  T* Heap(TValueKind kind) const {
    Require(kind_ == kind);
    return Heap<T>();
  }
  // An accessor of another kind is a caller's mistake, reported as reading
  // the wrong alternative of a variant is.
  static void Require(bool rightKind) {
    if (!rightKind) [[unlikely]]
      ThrowWrongKind();
  }
  [[noreturn]] static void ThrowWrongKind();
  template <class T>
  static TObjectTextValue Held(TValueKind kind, T&& data);
  // A string of count units, their room made and not yet filled.
  static TObjectTextValue MakeString(std::size_t count, bool wide);
  unsigned char* UnitBytes() noexcept {
    return (form_ & kLong) != 0 ? Heap<unsigned char>() : bytes_;
  }

  // Whether the value owns what its pointer points to.
  bool OwnsHeap() const noexcept {
    switch (kind_) {
      case TValueKind::String:
        return (form_ & kLong) != 0;
      case TValueKind::Ident:
      case TValueKind::Set:
      case TValueKind::List:
      case TValueKind::Binary:
      case TValueKind::Collection:
        return true;
      default:
        return false;
    }
  }
  // Takes over what other holds, leaving it nil.
  void Take(TObjectTextValue& other) noexcept {
    std::memcpy(bytes_, other.bytes_, kInlineBytes);
    form_ = other.form_;
    kind_ = other.kind_;
    other.kind_ = TValueKind::Nil;
  }
  void Free() noexcept {
    if (OwnsHeap()) FreeHeld();
  }
  void FreeHeld() noexcept;
  void FreeNested() noexcept;
  static bool Nests(const TObjectTextValue& value) noexcept {
    return value.kind_ == TValueKind::List || value.kind_ == TValueKind::Collection;
  }
  static TObjectTextValue* LastNested(TObjectTextValue& holder) noexcept;

  alignas(8) unsigned char bytes_[kInlineBytes] = {};
  std::uint8_t form_ = 0;
  TValueKind kind_ = TValueKind::Nil;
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
  return IntegerOf(v);
}
inline TObjectTextValue TObjectTextValue::IntegerOf(std::int64_t v) {
  TObjectTextValue value;
  value.kind_ = v >= INT32_MIN && v <= INT32_MAX ? TValueKind::Integer : TValueKind::Int64;
  value.Store(v);
  return value;
}
inline TObjectTextValue TObjectTextValue::Extended(TExtended v) {
  TObjectTextValue value;
  value.kind_ = TValueKind::Extended;
  value.Store(v);
  return value;
}
inline TObjectTextValue TObjectTextValue::Single(float v) {
  TObjectTextValue value;
  value.kind_ = TValueKind::Single;
  value.Store(v);
  return value;
}
inline TObjectTextValue TObjectTextValue::ExactDouble(double v) {
  TObjectTextValue value = Extended(TExtended::FromDouble(v));
  value.form_ = kExact;
  return value;
}
inline TObjectTextValue TObjectTextValue::ExactSingle(float v) {
  TObjectTextValue value = Single(v);
  value.form_ = kExact;
  return value;
}
inline TObjectTextValue TObjectTextValue::Currency(std::int64_t count) {
  TObjectTextValue value;
  value.kind_ = TValueKind::Currency;
  value.Store(count);
  return value;
}
inline TObjectTextValue TObjectTextValue::Date(double v) {
  TObjectTextValue value;
  value.kind_ = TValueKind::Date;
  value.Store(v);
  return value;
}
inline TObjectTextValue TObjectTextValue::Word(TValueKind k) {
  TObjectTextValue value;
  value.kind_ = k;
  return value;
}

enum class TNodeKind { Object, Inherited, Inline };

// One object block. A tree of any depth, as code may build one, is freed
// without recursion (so are lists and collection values nested to any depth).
struct OBJECTTEXT_API TObjectTextNode {
  TObjectTextNode() = default;
  TObjectTextNode(const TObjectTextNode&) = default;
  TObjectTextNode(TObjectTextNode&&) noexcept = default;
  TObjectTextNode& operator=(const TObjectTextNode&) = default;
  TObjectTextNode& operator=(TObjectTextNode&&) noexcept = default;
  ~TObjectTextNode();

  TNodeKind Kind = TNodeKind::Object;
  std::string ClassName;
  std::string ObjectName;  // may be empty
  std::optional<std::int32_t> ChildPos;
  std::vector<TObjectTextProperty> Properties;
  std::vector<TObjectTextNode> Children;
};

// Names in the tree hold at most this many characters; reading cuts longer ones.
inline constexpr std::size_t MaxNameLength = rtl::kMaxNameLength;

// Parsing refuses text nested deeper than this (lists, collections, child
// blocks together), so that no input can exhaust the stack.
inline constexpr int MaxNestingDepth = 1000;

}  // namespace objecttext
