// The component model: persistent objects, components with owners and
// names, collections of items, and the class descriptions that carry each
// class's published property list and virtual constructor. Longer than the
// library's other headers: the declaration of a class and its properties is
// made of templates, which must be seen where users' classes are compiled.
//
// A class is declared once, in its body:
//
//   enum class TShape { Circle, Square };
//   constexpr auto EnumNames(TShape) { return rtl::Names("Circle", "Square"); }
//
//   class TNote : public rtl::TComponent {
//     OBJECTTEXT_CLASS(TNote, rtl::TComponent)
//    public:
//     using Inherited::Inherited;  // the owner constructor
//     std::string Title;
//     TShape Shape = TShape::Circle;
//     static auto Published() {
//       return rtl::Properties(rtl::Prop<&TNote::Title>("Title"),
//                              rtl::Prop<&TNote::Shape>("Shape").Default(TShape::Circle));
//     }
//   };
//
// OBJECTTEXT_CLASS gives StaticClass(), the ClassType() override and the
// virtual constructor; Published() lists the class's own properties after
// the inherited ones (a class without own properties leaves it out).
//
// Doubles and singles are written with 15 significant digits, where a double
// needs up to 17 to come back unchanged. Exact numbers are asked for per
// property, Prop<&C::X>("X").Exact(), or for all of a class's own doubles
// and singles at once, rtl::Properties(...).Exact(): such a property is
// written in the shortest digits that give its value back bit for bit (a
// negative zero included) and read with correct rounding.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <objecttext/rtl/ascii.h>

#include <objecttext/export.h>

namespace objecttext::detail {
class TReadingMarks;  // the reader's door to the loading and reading marks
}  // namespace objecttext::detail

namespace rtl {

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
struct TClassInfo;

namespace detail {
// The description of C, built once.
template <class C>
const TClassInfo& ClassInfoOf(std::string_view name);
// The library's own classes have theirs in the library, so that a program
// and the library share one description of each.
template <>
OBJECTTEXT_API const TClassInfo& ClassInfoOf<TPersistent>(std::string_view name);
template <>
OBJECTTEXT_API const TClassInfo& ClassInfoOf<TComponent>(std::string_view name);
template <>
OBJECTTEXT_API const TClassInfo& ClassInfoOf<TCollection>(std::string_view name);
template <>
OBJECTTEXT_API const TClassInfo& ClassInfoOf<TCollectionItem>(std::string_view name);

}  // namespace detail

// Declares a class of the component model: its name as registered and
// written, its base, StaticClass(), the ClassType() override and (through
// the class description) its virtual constructor. Place it first in the body.
#define OBJECTTEXT_CLASS(Class, Base)                   \
 public:                                                \
  using Inherited = Base;                               \
  using ThisClass = Class;                              \
  static const ::rtl::TClassInfo& StaticClass() {       \
    return ::rtl::detail::ClassInfoOf<Class>(#Class);   \
  }                                                     \
  const ::rtl::TClassInfo& ClassType() const override { \
    return StaticClass();                               \
  }                                                     \
                                                        \
 private:

enum class TPropKind : std::uint8_t {
  String,       // std::string in the ANSI code page
  Integer,      // std::int32_t
  Double,       // double
  Collection,   // an owned TCollection
  Boolean,      // bool
  Enumeration,  // an enum with EnumNames
  Set,          // TSet of such an enum
  Int64,        // std::int64_t
  Single,       // float
  WideString,   // std::string in UTF-8, written as a wide string
  Binary,       // std::vector<std::byte>
  Object,       // an owned TPersistent that is not a collection
};

// The names of an enumeration's values: value i is named Names[i]. An
// enumeration E gets its table from a constexpr EnumNames(E) found next to
// it, returning rtl::Names(...) in the order of the values 0, 1, 2...
struct OBJECTTEXT_API TEnumInfo {
  std::vector<std::string_view> Names;

  // The value of that name, ignoring the case of ASCII letters, or -1.
  int Find(std::string_view name) const noexcept;
};

template <class... S>
constexpr std::array<std::string_view, sizeof...(S)> Names(const S&... names) {
  return {std::string_view(names)...};
}

// A set of values of an enumeration with at most 64 values.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) Include(v);
  }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }

  constexpr bool Contains(E v) const { return (bits_ >> Bit(v)) & 1; }
  constexpr TSet& Include(E v) {
    bits_ |= std::uint64_t{1} << Bit(v);
    return *this;
  }
  constexpr TSet& Exclude(E v) {
    bits_ &= ~(std::uint64_t{1} << Bit(v));
    return *this;
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint64_t Bits() const { return bits_; }
  friend constexpr bool operator==(TSet, TSet) = default;

 private:
  static constexpr unsigned Bit(E v) { return static_cast<unsigned>(v) & 63; }
  std::uint64_t bits_ = 0;
};

// One published property: its name, kind, writing rules and accessors. Only
// the accessors of its kind are set. What writing and reading the common
// kinds use comes first, close together.
struct TPropInfo {
  std::string_view Name;
  TPropKind Kind = TPropKind::String;
  bool Stored = true;  // false: never written
  bool Exact = false;  // Double, Single: the shortest exact digits, not 15
  bool (*StoredWhen)(const TPersistent&) = nullptr;  // asked when Stored is true

  bool IsStored(const TPersistent& object) const {
    return Stored && (!StoredWhen || StoredWhen(object));
  }

  // A getter that makes its value returns it in scratch; a field is returned as it is.
  const std::string& (*GetString)(const TPersistent&, std::string& scratch) = nullptr;
  std::int32_t (*GetInteger)(const TPersistent&) = nullptr;
  double (*GetDouble)(const TPersistent&) = nullptr;
  TCollection* (*GetCollection)(const TPersistent&) = nullptr;
  void (*SetString)(TPersistent&, std::string) = nullptr;
  // String: the same as SetString of a string of these characters, without
  // making that string first when the property is a field.
  void (*AssignString)(TPersistent&, std::string_view) = nullptr;
  void (*SetInteger)(TPersistent&, std::int32_t) = nullptr;
  void (*SetDouble)(TPersistent&, double) = nullptr;

  // Declared defaults; a value equal to its default is not written.
  std::optional<std::int64_t> Default;       // Integer, Int64, Boolean, Enumeration, Set (bits)
  std::optional<double> FloatDefault;        // Double, Single; zero when none is declared
  std::optional<std::string> StringDefault;  // String, WideString; empty when none
  const TEnumInfo* Enum = nullptr;           // Enumeration, Set

  std::int64_t (*GetInt64)(const TPersistent&) = nullptr;
  void (*SetInt64)(TPersistent&, std::int64_t) = nullptr;
  float (*GetSingle)(const TPersistent&) = nullptr;
  void (*SetSingle)(TPersistent&, float) = nullptr;
  bool (*GetBoolean)(const TPersistent&) = nullptr;
  void (*SetBoolean)(TPersistent&, bool) = nullptr;
  // Enumeration: the value; Set: bit i for value i.
  std::int64_t (*GetOrdinal)(const TPersistent&) = nullptr;
  void (*SetOrdinal)(TPersistent&, std::int64_t) = nullptr;
  const std::vector<std::byte>& (*GetBinary)(const TPersistent&,
                                             std::vector<std::byte>& scratch) = nullptr;
  void (*SetBinary)(TPersistent&, std::vector<std::byte>) = nullptr;
  TPersistent* (*GetObject)(const TPersistent&) = nullptr;

  // Former names, which reading takes as this property's; writing uses Name.
  std::vector<std::string_view> Aliases;
};

// What a class reference stands for: the class's name, its base, its
// published properties (inherited ones first) and its virtual constructor.
struct OBJECTTEXT_API TClassInfo {
  std::string Name;
  const TClassInfo* Parent = nullptr;
  std::vector<TPropInfo> Properties;
  TComponent* (*CreateComponent)(TComponent* owner) = nullptr;        // component classes
  TCollectionItem* (*CreateItem)(TCollection* collection) = nullptr;  // item classes
  // The C++ class described; null in a description made by hand (or
  // compiled without RTTI). Registration compares it with a sub-object's
  // own class, which a base lacking OBJECTTEXT_CLASS in it would hide.
  const std::type_info* Type = nullptr;
  // Former class names, which reading and GetClass take as this class's;
  // writing uses Name. Declared by a static FormerNames() in the class's body
  // returning rtl::Names(...).
  std::vector<std::string> FormerNames;

  bool InheritsFrom(const TClassInfo& base) const noexcept;
  bool IsComponentClass() const noexcept;
  // Looks a property up by name, ignoring the case of ASCII letters; a
  // current name before a former one.
  const TPropInfo* FindProperty(std::string_view name) const noexcept;
};

// The declaration of one property of class C with value type T, refined by
// chained calls: Prop<&C::FSize>("Size").Default(10).Stored(false).
template <class C, class T>
class TPropDecl {
 public:
  using Class = C;
  using Type = T;

  // The value a new object has and that is therefore not written.
  TPropDecl Default(const T& value) const;
  // false: never written; true: written by the usual rules.
  TPropDecl Stored(bool stored) const;
  // Written only when the member function bool (C::*)() const says so.
  template <auto IsStored>
  TPropDecl Stored() const;
  // A std::string holding UTF-8, written as a wide string instead of in the
  // ANSI code page.
  TPropDecl Unicode() const;
  // A double or float written in the shortest digits that read back as the
  // same value, bit for bit, instead of in 15 significant digits.
  TPropDecl Exact() const;
  // A former name of the property: texts that use it still read. Several may
  // be given, one call each.
  TPropDecl Alias(std::string_view formerName) const;

  explicit TPropDecl(TPropInfo info) : info_(std::move(info)) {}
  const TPropInfo& Info() const noexcept { return info_; }

 private:
  TPropInfo info_;
};

// A property on a field (T C::*), or on a getter alone (owned collections and
// sub-objects: R (C::*)() const returning a pointer or reference).
template <auto Member>
auto Prop(std::string_view name);
// A property read by Getter (T (C::*)() const) and written by Setter
// (void (C::*)(T), by value or const reference).
template <auto Getter, auto Setter>
auto Prop(std::string_view name);

// The own published properties of a class, in declaration order.
template <class C>
struct TPublished {
  std::vector<TPropInfo> List;

  // Every double and single among these in the exact form (TPropDecl::Exact).
  TPublished Exact() && {
    for (TPropInfo& p : List)
      if (p.Kind == TPropKind::Double || p.Kind == TPropKind::Single) p.Exact = true;
    return std::move(*this);
  }
};
template <class... Decls>
auto Properties(const Decls&... decls);

class OBJECTTEXT_API TPersistent {
 public:
  using Inherited = void;
  using ThisClass = TPersistent;

  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  // Frees what a reading kept for the object (see objecttext/kept.h).
  virtual ~TPersistent();

  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType().Name; }
};

class OBJECTTEXT_API TComponent : public TPersistent {
  OBJECTTEXT_CLASS(TComponent, TPersistent)
 public:
  // Virtual constructor: the class description's CreateComponent runs the
  // most derived constructor. An owner frees what it owns.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  static TPublished<TComponent> Published();  // Name (never stored), Tag (default 0)

  const std::string& Name() const noexcept { return name_; }
  // Applies the naming rules; throws EComponentError.
  void SetName(const std::string& name);
  std::int32_t Tag() const noexcept { return tag_; }
  void SetTag(std::int32_t tag) noexcept { tag_ = tag; }

  TComponent* Owner() const noexcept { return owner_; }
  int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const {
    return components_.at(static_cast<std::size_t>(index));  // a negative index is out of range
  }
  // An owned component with this name, ignoring the case of ASCII letters.
  TComponent* FindComponent(std::string_view name) const;

  // The design position, carried as the unpublished properties Left and Top.
  std::int32_t DesignLeft() const noexcept { return left_; }
  std::int32_t DesignTop() const noexcept { return top_; }
  void SetDesignLeft(std::int32_t left) noexcept { left_ = left; }
  void SetDesignTop(std::int32_t top) noexcept { top_ = top; }

  // Loading and reading marks, set while text is read into the component;
  // only the reader sets them.
  bool IsLoading() const noexcept { return loading_; }
  bool IsReading() const noexcept { return reading_; }
  // Told once loading has ended; clears the loading mark.
  virtual void Loaded() { loading_ = false; }

 private:
  friend class objecttext::detail::TReadingMarks;
  void SetLoading(bool loading = true) noexcept { loading_ = loading; }
  void SetReading(bool reading) noexcept { reading_ = reading; }

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  std::string name_;
  std::int32_t tag_ = 0;
  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  bool loading_ = false;
  bool reading_ = false;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  // Owned components with a name, by the name ignoring the case of ASCII
  // letters: name clash checks stay constant time however many components an
  // owner has. Looked up by a view of the name, so that taking a component
  // off, which its destructor does, makes no string.
  struct TNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
      std::uint64_t h = 14695981039346656037u;  // FNV-1a over the lowered letters
      for (char c : name) h = (h ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211u;
      return static_cast<std::size_t>(h);
    }
  };
  struct TNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
      return SameText(a, b);
    }
  };
  std::unordered_map<std::string, TComponent*, TNameHash, TNameEqual> byName_;
};

class OBJECTTEXT_API TCollection : public TPersistent {
  OBJECTTEXT_CLASS(TCollection, TPersistent)
 public:
  explicit TCollection(const TClassInfo& itemClass) : itemClass_(&itemClass) {}
  ~TCollection() override;

  const TClassInfo& ItemClass() const noexcept { return *itemClass_; }
  // Creates one item of the item class through its virtual constructor.
  TCollectionItem* Add();
  int Count() const noexcept { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const {
    return items_.at(static_cast<std::size_t>(index));  // a negative index is out of range
  }
  // Frees every item, the last one first.
  void Clear();

  // Change notifications are held back between BeginUpdate and the matching
  // EndUpdate, then released once.
  void BeginUpdate() noexcept { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const noexcept { return updateCount_; }

 protected:
  // The collection changed (item null: as a whole). Nothing here reacts.
  virtual void Update(TCollectionItem* item) { (void)item; }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item) noexcept;
  void Changed();

  const TClassInfo* itemClass_;
  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
};

class OBJECTTEXT_API TCollectionItem : public TPersistent {
  OBJECTTEXT_CLASS(TCollectionItem, TPersistent)
 public:
  // Virtual constructor: appends the item to collection when one is given.
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const noexcept { return collection_; }
  int Index() const noexcept;

  // Items are made in runs, many to a block of memory, which a collection
  // filled by reading makes and frees far faster than the heap does one by
  // one. A block goes back to the heap once all its items are freed.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  // Over-aligned item classes take the heap's own aligned memory.
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept;
  // The global forms that the ones above would hide: null instead of
  // std::bad_alloc, and construction in memory of the caller's.
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align,
                            const std::nothrow_t&) noexcept;
  static void operator delete(void* p, std::align_val_t align, const std::nothrow_t&) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

// A collection whose items are of class T, with T's own type at hand: Add()
// makes one and returns it, [i] and range-for give the items as T. It is a
// TCollection, so it is published, written and read as one, to the byte.
//
//   rtl::TCollectionOf<TBook> Books;
//   TBook& book = Books.Add();
//   for (const TBook& b : Books) ...
template <class T>
class TCollectionOf : public TCollection {
 public:
  // Visits the items in order as Item (T or const T).
  template <class Item>
  class TIterator {
   public:
    using value_type = std::remove_const_t<Item>;
    using difference_type = std::ptrdiff_t;
    using reference = Item&;
    using pointer = Item*;
    using iterator_category = std::forward_iterator_tag;

    TIterator() = default;
    TIterator(const TCollection* list, int index) : list_(list), index_(index) {}
    reference operator*() const { return static_cast<Item&>(*list_->Items(index_)); }
    pointer operator->() const { return &**this; }
    TIterator& operator++() {
      ++index_;
      return *this;
    }
    TIterator operator++(int) {
      TIterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const TIterator&, const TIterator&) = default;

   private:
    const TCollection* list_ = nullptr;
    int index_ = 0;
  };
  using iterator = TIterator<T>;
  using const_iterator = TIterator<const T>;

  TCollectionOf() : TCollection(T::StaticClass()) {
    static_assert(std::is_base_of_v<TCollectionItem, T>,
                  "the items of rtl::TCollectionOf<T> are collection items: derive T from "
                  "rtl::TCollectionItem");
    static_assert(std::is_same_v<typename T::ThisClass, T>,
                  "declare the item class with OBJECTTEXT_CLASS in its body: without it, its "
                  "items are made, written and read as its base's");
    static_assert(!std::is_abstract_v<T>, "the item class of rtl::TCollectionOf<T> is abstract");
  }

  // A new item at the end, made through T's virtual constructor.
  T& Add() { return static_cast<T&>(*TCollection::Add()); }
  // The item at index; std::out_of_range beyond the items.
  T& operator[](int index) { return static_cast<T&>(*Items(index)); }
  const T& operator[](int index) const { return static_cast<const T&>(*Items(index)); }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, Count()}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }
};

// ---- details of the declarations above ----

namespace detail {

template <class>
inline constexpr bool kAlways = false;

// s = v, as a string field's AssignString does it. Not for callers: it is
// here for the declarations above, which call it from the program's code.
OBJECTTEXT_API void AssignString(std::string& s, std::string_view v);

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames(E{});
};

template <NamedEnum E>
constexpr bool NamesAreIdentifiers() {
  for (std::string_view name : EnumNames(E{}))
    if (!IsValidIdent(name)) return false;
  return true;
}

template <NamedEnum E>
const TEnumInfo& EnumInfoOf() {
  static_assert(NamesAreIdentifiers<E>(), "the names of an enumeration must be identifiers");
  static const TEnumInfo info{[] {
    constexpr auto names = EnumNames(E{});
    return std::vector<std::string_view>(names.begin(), names.end());
  }()};
  return info;
}

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {
  using Enum = E;
};

// What an owned object is held in: the object itself, a raw or a unique pointer.
template <class T>
struct Owned {
  using Type = T;
};
template <class T>
struct Owned<T*> {
  using Type = T;
};
template <class T>
struct Owned<std::unique_ptr<T>> {
  using Type = T;
};

template <class T>
constexpr bool kIsCollection = std::is_base_of_v<TCollection, typename Owned<T>::Type>;
template <class T>
constexpr bool kIsSubObject =
    std::is_base_of_v<TPersistent, typename Owned<T>::Type> && !kIsCollection<T>;

// The kind of a value type, or one of the reasons it has none (negative).
inline constexpr int kNoKind = -1, kUnnamedEnum = -2, kUnnamedSet = -3, kLargeSet = -4;

template <class T>
constexpr int KindIndex() {
  if constexpr (std::is_same_v<T, std::string>)
    return static_cast<int>(TPropKind::String);
  else if constexpr (std::is_same_v<T, bool>)
    return static_cast<int>(TPropKind::Boolean);
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 4)
    return static_cast<int>(TPropKind::Integer);
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8)
    return static_cast<int>(TPropKind::Int64);
  else if constexpr (std::is_same_v<T, double>)
    return static_cast<int>(TPropKind::Double);
  else if constexpr (std::is_same_v<T, float>)
    return static_cast<int>(TPropKind::Single);
  else if constexpr (std::is_same_v<T, std::vector<std::byte>>)
    return static_cast<int>(TPropKind::Binary);
  else if constexpr (IsSet<T>::value) {
    if constexpr (!NamedEnum<typename IsSet<T>::Enum>)
      return kUnnamedSet;
    else if constexpr (EnumNames(typename IsSet<T>::Enum{}).size() > 64)
      return kLargeSet;
    else
      return static_cast<int>(TPropKind::Set);
  } else if constexpr (std::is_enum_v<T>)
    return NamedEnum<T> ? static_cast<int>(TPropKind::Enumeration) : kUnnamedEnum;
  else if constexpr (kIsCollection<T>)
    return static_cast<int>(TPropKind::Collection);
  else if constexpr (kIsSubObject<T>)
    return static_cast<int>(TPropKind::Object);
  else
    return kNoKind;
}

template <class T>
constexpr bool kHasKind = KindIndex<T>() >= 0;

// The kind of T; a readable compile-time error when T has none.
template <class T>
constexpr TPropKind KindOf() {
  constexpr int index = KindIndex<T>();
  static_assert(index != kNoKind,
                "this type has no property kind: published properties are std::string, "
                "std::int32_t, std::int64_t, bool, double, float, an enumeration with "
                "EnumNames, rtl::TSet, std::vector<std::byte>, an owned collection or an "
                "owned TPersistent");
  static_assert(index != kUnnamedEnum,
                "an enumeration property needs a name table: "
                "constexpr auto EnumNames(E) { return rtl::Names(...); }");
  static_assert(index != kUnnamedSet,
                "the enumeration of a set property needs a name table: "
                "constexpr auto EnumNames(E) { return rtl::Names(...); }");
  static_assert(index != kLargeSet, "a set holds values of an enumeration with at most 64 values");
  return static_cast<TPropKind>(index < 0 ? 0 : index);
}

template <class P>
struct DataMember;
template <class C, class T>
struct DataMember<T C::*> {
  using Class = C;
  using Type = T;
};

template <class G>
struct GetterMember {
  static_assert(kAlways<G>, "a getter is a const member function without parameters");
};
template <class C, class R>
struct GetterMember<R (C::*)() const> {
  using Class = C;
  using Result = R;
};
template <class C, class R>
struct GetterMember<R (C::*)() const noexcept> : GetterMember<R (C::*)() const> {};

template <class S>
struct SetterMember {
  static_assert(kAlways<S>, "a setter is a member function void (C::*)(T) with one parameter");
};
template <class C, class P>
struct SetterMember<void (C::*)(P)> {
  using Class = C;
  using Type = std::remove_cvref_t<P>;
};
template <class C, class P>
struct SetterMember<void (C::*)(P) noexcept> : SetterMember<void (C::*)(P)> {};

// The address of an owned object, whatever holds it.
template <class T>
auto* AddressOf(const T& holder) {
  using Held = typename Owned<std::remove_cvref_t<T>>::Type;
  if constexpr (std::is_pointer_v<T>)
    return const_cast<Held*>(holder);
  else if constexpr (std::is_same_v<T, std::unique_ptr<Held>>)
    return holder.get();
  else
    return const_cast<Held*>(&holder);
}

// Fills the accessors of kind KindOf<T>() from Access, whose Get(const C&)
// yields the value (by reference or by value) and whose Set(C&, T) stores
// it; HasSet false for the owned kinds, which are never assigned.
template <class C, class T, class Access>
void FillAccessors(TPropInfo& p) {
  constexpr TPropKind kind = KindOf<T>();
  p.Kind = kind;
  if constexpr (!kHasKind<T>) {
    // KindOf has said why; nothing more to report.
  } else if constexpr (kind == TPropKind::Collection) {
    p.GetCollection = [](const TPersistent& o) -> TCollection* {
      return AddressOf(Access::Get(static_cast<const C&>(o)));
    };
  } else if constexpr (kind == TPropKind::Object) {
    using Held = typename Owned<T>::Type;
    static_assert(std::is_same_v<typename Held::ThisClass, Held>,
                  "declare the sub-object's class with OBJECTTEXT_CLASS in its body: without "
                  "it, the sub-object is written and read as its base");
    p.GetObject = [](const TPersistent& o) -> TPersistent* {
      return AddressOf(Access::Get(static_cast<const C&>(o)));
    };
  } else {
    static_assert(Access::kHasSet,
                  "a value property needs a setter: declare it with its field or with "
                  "Prop<&C::Getter, &C::Setter>");
    if constexpr (!Access::kHasSet) {
      // reported above
    } else if constexpr (kind == TPropKind::String) {
      p.GetString = [](const TPersistent& o, std::string& scratch) -> const std::string& {
        if constexpr (std::is_reference_v<decltype(Access::Get(std::declval<const C&>()))>) {
          (void)scratch;
          return Access::Get(static_cast<const C&>(o));
        } else {
          scratch = Access::Get(static_cast<const C&>(o));
          return scratch;
        }
      };
      p.SetString = [](TPersistent& o, std::string v) {
        Access::Set(static_cast<C&>(o), std::move(v));
      };
      p.AssignString = [](TPersistent& o, std::string_view v) {
        if constexpr (requires { Access::Member(static_cast<C&>(o)); })
          AssignString(Access::Member(static_cast<C&>(o)), v);
        else
          Access::Set(static_cast<C&>(o), std::string(v));
      };
    } else if constexpr (kind == TPropKind::Binary) {
      p.GetBinary = [](const TPersistent& o,
                       std::vector<std::byte>& scratch) -> const std::vector<std::byte>& {
        if constexpr (std::is_reference_v<decltype(Access::Get(std::declval<const C&>()))>) {
          (void)scratch;
          return Access::Get(static_cast<const C&>(o));
        } else {
          scratch = Access::Get(static_cast<const C&>(o));
          return scratch;
        }
      };
      p.SetBinary = [](TPersistent& o, std::vector<std::byte> v) {
        Access::Set(static_cast<C&>(o), std::move(v));
      };
    } else if constexpr (kind == TPropKind::Integer) {
      p.GetInteger = [](const TPersistent& o) -> std::int32_t {
        return Access::Get(static_cast<const C&>(o));
      };
      p.SetInteger = [](TPersistent& o, std::int32_t v) { Access::Set(static_cast<C&>(o), T(v)); };
    } else if constexpr (kind == TPropKind::Int64) {
      p.GetInt64 = [](const TPersistent& o) -> std::int64_t {
        return Access::Get(static_cast<const C&>(o));
      };
      p.SetInt64 = [](TPersistent& o, std::int64_t v) { Access::Set(static_cast<C&>(o), T(v)); };
    } else if constexpr (kind == TPropKind::Double) {
      p.GetDouble = [](const TPersistent& o) -> double {
        return Access::Get(static_cast<const C&>(o));
      };
      p.SetDouble = [](TPersistent& o, double v) { Access::Set(static_cast<C&>(o), v); };
    } else if constexpr (kind == TPropKind::Single) {
      p.GetSingle = [](const TPersistent& o) -> float {
        return Access::Get(static_cast<const C&>(o));
      };
      p.SetSingle = [](TPersistent& o, float v) { Access::Set(static_cast<C&>(o), v); };
    } else if constexpr (kind == TPropKind::Boolean) {
      p.GetBoolean = [](const TPersistent& o) -> bool {
        return Access::Get(static_cast<const C&>(o));
      };
      p.SetBoolean = [](TPersistent& o, bool v) { Access::Set(static_cast<C&>(o), v); };
    } else if constexpr (kind == TPropKind::Enumeration) {
      p.Enum = &EnumInfoOf<T>();
      p.GetOrdinal = [](const TPersistent& o) -> std::int64_t {
        return static_cast<std::int64_t>(Access::Get(static_cast<const C&>(o)));
      };
      p.SetOrdinal = [](TPersistent& o, std::int64_t v) {
        Access::Set(static_cast<C&>(o), static_cast<T>(v));
      };
    } else if constexpr (kind == TPropKind::Set) {
      p.Enum = &EnumInfoOf<typename IsSet<T>::Enum>();
      p.GetOrdinal = [](const TPersistent& o) -> std::int64_t {
        return static_cast<std::int64_t>(T(Access::Get(static_cast<const C&>(o))).Bits());
      };
      p.SetOrdinal = [](TPersistent& o, std::int64_t v) {
        Access::Set(static_cast<C&>(o), T::FromBits(static_cast<std::uint64_t>(v)));
      };
    }
  }
}

template <auto Field>
struct FieldAccess {
  using Class = typename DataMember<decltype(Field)>::Class;
  using Type = typename DataMember<decltype(Field)>::Type;
  static constexpr bool kHasSet = true;
  static const Type& Get(const Class& o) { return o.*Field; }
  static void Set(Class& o, Type v) { o.*Field = std::move(v); }
  static Type& Member(Class& o) { return o.*Field; }
};

template <auto Getter, auto Setter>
struct MethodAccess {
  using Class = typename GetterMember<decltype(Getter)>::Class;
  using Result = typename GetterMember<decltype(Getter)>::Result;
  static constexpr bool kHasSet = !std::is_same_v<decltype(Setter), std::nullptr_t>;
  static Result Get(const Class& o) { return (o.*Getter)(); }
  template <class V>
  static void Set(Class& o, V&& v) {
    if constexpr (kHasSet) {
      using SetterClass = typename SetterMember<decltype(Setter)>::Class;
      (static_cast<SetterClass&>(o).*Setter)(std::forward<V>(v));
    }
  }
};

// The value type of a getter's property: what it returns without reference
// and const, a pointer for owned objects returned by reference.
template <class R>
using GetterType = std::remove_cvref_t<R>;

template <class Access, class T>
auto MakeDecl(std::string_view name) {
  using C = typename Access::Class;
  TPropInfo p;
  p.Name = name;
  FillAccessors<C, T, Access>(p);
  return TPropDecl<C, T>(std::move(p));
}

// The most derived class among the declarations' classes.
template <class A, class... Rest>
struct MostDerived {
  using Type = A;
};
template <class A, class B, class... Rest>
struct MostDerived<A, B, Rest...>
    : MostDerived<std::conditional_t<std::is_base_of_v<A, B>, B, A>, Rest...> {};

// Whether C declares Published() itself rather than inheriting its base's.
template <class C>
concept DeclaresOwnProperties = requires {
  { C::Published() } -> std::same_as<TPublished<C>>;
};

// Whether C declares its own former names rather than inheriting its base's.
template <class C>
bool DeclaresFormerNames() {
  if constexpr (!requires { C::FormerNames(); }) {
    return false;
  } else {
    using Base = typename C::Inherited;
    if constexpr (!std::is_void_v<Base> && requires { Base::FormerNames(); }) {
      if constexpr (std::is_same_v<decltype(&C::FormerNames), decltype(&Base::FormerNames)>)
        return &C::FormerNames != &Base::FormerNames;
    }
    return true;
  }
}

// Whether C's Published() lacks static, so that it would publish nothing.
template <class C>
constexpr bool DeclaresMemberPublished() {
  if constexpr (requires { &C::Published; })
    return std::is_member_function_pointer_v<decltype(&C::Published)>;
  else
    return false;
}

template <class C>
TClassInfo DescribeClass(std::string_view name) {
  using Base = typename C::Inherited;
  static_assert(!DeclaresMemberPublished<C>(),
                "declare Published() static: static auto Published() { return "
                "rtl::Properties(...); } (a member function publishes nothing)");
  TClassInfo info;
  info.Name = name;
#if defined(__cpp_rtti) || defined(_CPPRTTI)
  info.Type = &typeid(C);  // a program built without RTTI goes without the check it serves
#endif
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, C>, "OBJECTTEXT_CLASS names a base the class lacks");
    info.Parent = &Base::StaticClass();
    info.Properties = info.Parent->Properties;
  }
  if constexpr (DeclaresOwnProperties<C>) {
    for (TPropInfo& p : C::Published().List) info.Properties.push_back(std::move(p));
  }
  // Former names are the class's own, never inherited.
  if constexpr (requires { C::FormerNames(); }) {
    if (DeclaresFormerNames<C>())
      for (std::string_view former : C::FormerNames()) info.FormerNames.emplace_back(former);
  }
  if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C>) {
    constexpr bool made = std::is_constructible_v<C, TComponent*>;
    static_assert(made,
                  "a component class needs a public constructor taking its owner: "
                  "explicit C(rtl::TComponent* owner)");
    if constexpr (made)
      info.CreateComponent = [](TComponent* owner) -> TComponent* { return new C(owner); };
  }
  if constexpr (std::is_base_of_v<TCollectionItem, C> && !std::is_abstract_v<C>) {
    constexpr bool made = std::is_constructible_v<C, TCollection*>;
    static_assert(made,
                  "a collection item class needs a public constructor taking its collection: "
                  "explicit C(rtl::TCollection* collection)");
    if constexpr (made)
      info.CreateItem = [](TCollection* collection) -> TCollectionItem* {
        return new C(collection);
      };
  }
  return info;
}

template <class C>
const TClassInfo& ClassInfoOf(std::string_view name) {
  static const TClassInfo info = DescribeClass<C>(name);
  return info;
}

}  // namespace detail

template <auto Member>
auto Prop(std::string_view name) {
  if constexpr (std::is_member_object_pointer_v<decltype(Member)>) {
    using Access = detail::FieldAccess<Member>;
    return detail::MakeDecl<Access, typename Access::Type>(name);
  } else {
    using Access = detail::MethodAccess<Member, nullptr>;
    using R = typename Access::Result;
    static_assert(std::is_pointer_v<std::remove_cvref_t<R>> || std::is_reference_v<R>,
                  "a property declared with a getter alone is an owned collection or "
                  "sub-object, returned by pointer or reference");
    return detail::MakeDecl<Access, std::remove_cvref_t<R>>(name);
  }
}

template <auto Getter, auto Setter>
auto Prop(std::string_view name) {
  using Access = detail::MethodAccess<Getter, Setter>;
  using T = detail::GetterType<typename Access::Result>;
  static_assert(std::is_same_v<T, typename detail::SetterMember<decltype(Setter)>::Type>,
                "the getter's and the setter's value types differ");
  static_assert(!detail::kIsCollection<T> && !detail::kIsSubObject<T>,
                "an owned collection or sub-object is never assigned: declare it with its "
                "field or its getter alone");
  return detail::MakeDecl<Access, T>(name);
}

template <class... Decls>
auto Properties(const Decls&... decls) {
  using C = typename detail::MostDerived<typename Decls::Class...>::Type;
  static_assert((std::is_base_of_v<typename Decls::Class, C> && ...),
                "the properties of a class belong to that class or its bases");
  return TPublished<C>{{decls.Info()...}};
}

template <class C, class T>
TPropDecl<C, T> TPropDecl<C, T>::Default(const T& value) const {
  TPropDecl d = *this;
  constexpr TPropKind kind = detail::KindOf<T>();
  if constexpr (kind == TPropKind::String)
    d.info_.StringDefault = value;
  else if constexpr (kind == TPropKind::Double || kind == TPropKind::Single)
    d.info_.FloatDefault = static_cast<double>(value);
  else if constexpr (kind == TPropKind::Set)
    d.info_.Default = static_cast<std::int64_t>(value.Bits());
  else if constexpr (kind == TPropKind::Integer || kind == TPropKind::Int64 ||
                     kind == TPropKind::Boolean || kind == TPropKind::Enumeration)
    d.info_.Default = static_cast<std::int64_t>(value);
  else
    static_assert(detail::kAlways<T>,
                  "binary values, collections and sub-objects declare no default");
  return d;
}

template <class C, class T>
TPropDecl<C, T> TPropDecl<C, T>::Stored(bool stored) const {
  TPropDecl d = *this;
  d.info_.Stored = stored;
  d.info_.StoredWhen = nullptr;
  return d;
}

template <class C, class T>
template <auto IsStored>
TPropDecl<C, T> TPropDecl<C, T>::Stored() const {
  using G = detail::GetterMember<decltype(IsStored)>;
  static_assert(std::is_same_v<typename G::Result, bool>,
                "a stored condition is a member function bool (C::*)() const");
  TPropDecl d = *this;
  d.info_.Stored = true;
  d.info_.StoredWhen = [](const TPersistent& o) -> bool {
    return (static_cast<const typename G::Class&>(o).*IsStored)();
  };
  return d;
}

template <class C, class T>
TPropDecl<C, T> TPropDecl<C, T>::Alias(std::string_view formerName) const {
  TPropDecl d = *this;
  d.info_.Aliases.push_back(formerName);
  return d;
}

template <class C, class T>
TPropDecl<C, T> TPropDecl<C, T>::Unicode() const {
  static_assert(std::is_same_v<T, std::string>, "only a std::string property holds Unicode");
  TPropDecl d = *this;
  d.info_.Kind = TPropKind::WideString;
  return d;
}

template <class C, class T>
TPropDecl<C, T> TPropDecl<C, T>::Exact() const {
  static_assert(std::is_same_v<T, double> || std::is_same_v<T, float>,
                "only a double or float property has an exact form");
  TPropDecl d = *this;
  d.info_.Exact = true;
  return d;
}

inline TPublished<TComponent> TComponent::Published() {
  return Properties(Prop<&TComponent::Name, &TComponent::SetName>("Name").Stored(false),
                    Prop<&TComponent::Tag, &TComponent::SetTag>("Tag").Default(0));
}

}  // namespace rtl
