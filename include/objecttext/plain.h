// Plain C++ types as object text: a struct described once, outside it, is
// written and read with the layout, failures and places of the component
// path, without a base class or a published property list.
//
//   struct Book {
//     std::string Title;
//     int Pages = 0;
//     double Price = 0;
//     std::vector<std::string> Tags;
//   };
//   OBJECTTEXT_DESCRIBE(Book, Title, Pages, (Price, objecttext::Digits15), Tags)
//
//   std::string text = objecttext::Write(book);          // object Book ... end
//   Book back = objecttext::Read<Book>(text);
//
// OBJECTTEXT_DESCRIBE stands in the struct's namespace, after the types of
// its members are described; OBJECTTEXT_DESCRIBE(Empty) describes a struct
// without members. A struct derived from a described one is described on
// its own, naming the members it inherits that it wants written: neither its
// base's description nor its base's FormerNames is taken for it.
//
// Each member is named as it is declared; a member in parentheses takes
// options after it: objecttext::Named("Other") for another name in the
// text, objecttext::Formerly("Old") for a name it had before (several
// allowed, up to four), objecttext::Exact or
// objecttext::Digits15 for the form of its doubles and singles,
// objecttext::Windows1252 for a std::string that holds Windows-1252 rather
// than UTF-8. A member equal to its value in a default-made object is left
// out when written and keeps that value when read. The text form of each
// member type is in docs/format.md.
//
// Former names are read as the current ones are, without regard to case,
// from a text and from a tree; writing uses the current name. A renamed
// struct gives its former names by a constexpr function beside it, declared
// before its description, that returns a std::array of std::string_view
// (rtl::Names of <objecttext/rtl/classes.h> makes one):
//
//   constexpr auto FormerNames(const Book*) { return rtl::Names("Volume"); }
//
// so that a text whose block is "object Volume" reads into a Book. No name
// of a struct or of its members, current or former, may be another of the
// same without regard to case: the description refuses it at compile time.
//
// The description is a table made at compile time (names, kinds, small
// functions that reach a member or an element); the library's one writer and
// one reader walk it, so that a program instantiates little of its own.
// Longer than the library's other headers but classes.h: the description is
// made of templates and a macro, which must be seen where users' types are
// described.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <objecttext/export.h>
#include <objecttext/readoptions.h>

namespace rtl {
template <class E>
class TSet;
}  // namespace rtl

namespace objecttext {

struct TObjectTextNode;
struct TKeptEntries;  // objecttext/kept.h

// ---- options of a member ----

struct TPlainOption {
  enum TKind : std::uint8_t { Name, Former, Exact, Digits15, Windows1252 };
  TKind Kind;
  std::string_view Text;
};

// The member's name in the text, when it is not its identifier.
constexpr TPlainOption Named(std::string_view name) {
  return {TPlainOption::Name, name};
}
// A name the member had before, which reading takes as well.
constexpr TPlainOption Formerly(std::string_view name) {
  return {TPlainOption::Former, name};
}
// Doubles and singles in the shortest form that reads back bit for bit (the
// default for plain types), or in the format's 15 significant digits.
inline constexpr TPlainOption Exact{TPlainOption::Exact, {}};
inline constexpr TPlainOption Digits15{TPlainOption::Digits15, {}};
// A std::string in Windows-1252, as the component model's strings are; the
// default is UTF-8.
inline constexpr TPlainOption Windows1252{TPlainOption::Windows1252, {}};

// ---- the description the library walks ----

enum class TPlainKind : std::uint8_t {
  String,      // std::string
  Int32,       // a signed 32-bit integer
  Int64,       // a signed 64-bit integer
  Bool,        // bool
  Double,      // double
  Single,      // float
  Enum,        // an enumeration with EnumNames
  Set,         // rtl::TSet of such an enumeration
  Binary,      // std::vector<std::byte>
  Struct,      // a described struct, as dotted entries
  Collection,  // std::vector or std::deque of a described struct
  List,        // std::vector or std::array of anything else
  Optional,    // std::optional, left out when empty
  Pointer,     // std::unique_ptr of a described struct, left out when null
  Map,         // std::map or std::unordered_map with std::string keys
  Kept,        // TKeptEntries: what a reading under Keep passed over, never an entry itself
};

struct TPlainType;

// How the library reaches one value type: its kind and the few functions of
// that kind.
struct TPlainOps {
  TPlainKind Kind;
  const TPlainOps* Inner = nullptr;         // List, Optional, Map: the element's
  const TPlainType* (*Type)() = nullptr;    // Struct, Collection, Pointer: the struct's
  const std::string_view* Names = nullptr;  // Enum, Set: value i is Names[i]
  std::size_t NameCount = 0;
  std::int64_t (*Ordinal)(const void*) = nullptr;     // Enum: the value; Set: its bits
  void (*SetOrdinal)(void*, std::int64_t) = nullptr;  // the same, stored
  std::size_t (*Count)(const void*) = nullptr;  // List, Collection, Map; Optional, Pointer: 0 or 1
  const void* (*At)(const void*,
                    std::size_t) = nullptr;  // List, Collection; Optional, Pointer: at 0
  void* (*Append)(void*) = nullptr;          // a new element at the end; Optional, Pointer: made
  void (*Clear)(void*) = nullptr;            // empties the container, resets the optional
  std::size_t Fixed = 0;                     // std::array: its size (Append then fills in turn)
  // Map: the keys in a fixed order, their values, and a new entry.
  void (*Keys)(const void*, std::vector<std::pair<std::string_view, const void*>>&) = nullptr;
  void* (*Insert)(void*, std::string&&) = nullptr;
};

struct TPlainMember {
  std::string_view Name;
  const TPlainOps* Ops;
  void* (*Address)(void*);
  TPlainOption::TKind Form = TPlainOption::Exact;  // Exact or Digits15
  bool Windows1252 = false;
  bool Kept = false;  // the TKeptEntries member: no name, never an entry
  // Formerly's names; FormerCount counts every one given, so that the
  // description's check refuses more than the array holds.
  static constexpr std::size_t kMaxFormerNames = 4;
  std::array<std::string_view, kMaxFormerNames> FormerNames{};
  std::size_t FormerCount = 0;
};

struct TPlainType {
  std::string_view Name;
  const TPlainMember* Members;
  std::size_t Count;
  const void* (*Defaults)();  // a default-made object
  // The struct's former names, from its FormerNames function.
  const std::string_view* FormerNames = nullptr;
  std::size_t FormerCount = 0;
};

// The library's walks; the templates below only hand them the table.
OBJECTTEXT_API std::string WritePlain(const TPlainType& type, const void* object,
                                      std::string_view objectName);
OBJECTTEXT_API void ReadPlain(std::string_view text, const TPlainType& type, void* object,
                              const TReadOptions& options = {});
OBJECTTEXT_API void ReadPlain(const TObjectTextNode& node, const TPlainType& type, void* object,
                              const TReadOptions& options = {});

namespace detail {

// Descriptions made by other means than OBJECTTEXT_DESCRIBE: an adapter
// header (boost_describe.h) gives Get() for the types it describes, and
// Names for enumerations.
template <class T, class = void>
struct TForeignDescription {};

// Converts to a const T* and to no pointer to a base of T, so that a
// function found beside a struct, taking a pointer to it, is not taken for a
// struct derived from it.
template <class T>
struct TExactly {
  template <class U>
  requires std::is_same_v<U, T>
  constexpr operator const U*() const { return nullptr; }
};

template <class T>
concept DescribedHere = requires {
  { ObjectTextDescription(TExactly<T>{}) } -> std::same_as<const TPlainType&>;
};
template <class T>
concept DescribedElsewhere = requires {
  { TForeignDescription<T>::Get() } -> std::same_as<const TPlainType&>;
};
template <class T>
concept Described = DescribedHere<T> || DescribedElsewhere<T>;

template <class T>
concept NamedHere = requires {
  EnumNames(T{});
};
template <class T>
concept NamedElsewhere = requires {
  TForeignDescription<T>::kNames;
};
template <class T>
concept NamedEnumeration = std::is_enum_v<T> &&(NamedHere<T> || NamedElsewhere<T>);

template <class T>
struct TIsSet : std::false_type {};
template <class E>
struct TIsSet<rtl::TSet<E>> : std::true_type {
  using Enum = E;
};

template <class T>
struct TSequence : std::false_type {};
template <class T, class A>
struct TSequence<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T, class A>
struct TSequence<std::deque<T, A>> : std::true_type {
  using Element = T;
  static constexpr bool kDeque = true;
};
template <class T, std::size_t N>
struct TSequence<std::array<T, N>> : std::true_type {
  using Element = T;
  static constexpr std::size_t kFixed = N;
};

template <class T>
struct TMapOf : std::false_type {};
template <class V, class C, class A>
struct TMapOf<std::map<std::string, V, C, A>> : std::true_type {
  using Value = V;
};
template <class V, class H, class E, class A>
struct TMapOf<std::unordered_map<std::string, V, H, E, A>> : std::true_type {
  using Value = V;
  static constexpr bool kUnordered = true;
};

template <class T>
struct TOptionalOf : std::false_type {};
template <class T>
struct TOptionalOf<std::optional<T>> : std::true_type {
  using Value = T;
};
template <class T>
struct TPointerOf : std::false_type {};
template <class T>
struct TPointerOf<std::unique_ptr<T>> : std::true_type {
  using Value = T;
};

template <class T>
constexpr bool Holds();
template <class E>
constexpr auto EnumNamesOf();

// A value a list holds, and an optional: anything but a struct and the
// containers written as items.
template <class T>
constexpr bool IsListValue() {
  if constexpr (TSequence<T>::value)
    return !Described<typename TSequence<T>::Element> && Holds<T>();
  else
    return Holds<T>() && !Described<T> && !TOptionalOf<T>::value && !TPointerOf<T>::value &&
           !TMapOf<T>::value && !std::is_same_v<T, TKeptEntries>;
}

// Whether object text holds a value of type T.
template <class T>
constexpr bool Holds() {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                std::is_same_v<T, double> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::vector<std::byte>> || std::is_same_v<T, TKeptEntries>)
    return true;
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
    return sizeof(T) == 4 || sizeof(T) == 8;
  else if constexpr (std::is_enum_v<T>)
    return NamedEnumeration<T>;
  else if constexpr (TIsSet<T>::value) {
    // A set holds values of an enumeration with at most 64 values.
    if constexpr (NamedEnumeration<typename TIsSet<T>::Enum>)
      return EnumNamesOf<typename TIsSet<T>::Enum>().size() <= 64;
    else
      return false;
  } else if constexpr (TSequence<T>::value) {
    using E = typename TSequence<T>::Element;
    // A collection grows item by item; an array of structs would not.
    if constexpr (Described<E>) return !requires {
        TSequence<T>::kFixed;
      };
    else
      return IsListValue<E>();
  } else if constexpr (TOptionalOf<T>::value) {
    using V = typename TOptionalOf<T>::Value;
    return Described<V> || IsListValue<V>();
  } else if constexpr (TPointerOf<T>::value)
    return Described<typename TPointerOf<T>::Value>;
  else if constexpr (TMapOf<T>::value)
    return Holds<typename TMapOf<T>::Value>() &&
           !std::is_same_v<typename TMapOf<T>::Value, TKeptEntries>;
  else
    return Described<T>;
}

template <class T>
const TPlainType* TypeOf() {
  if constexpr (DescribedHere<T>)
    return &ObjectTextDescription(TExactly<T>{});
  else
    return &TForeignDescription<T>::Get();
}

template <class T>
const void* DefaultsOf() {
  static const T defaults{};
  return &defaults;
}

template <class E>
constexpr auto EnumNamesOf() {
  if constexpr (NamedHere<E>)
    return EnumNames(E{});
  else
    return TForeignDescription<E>::kNames;
}
template <class E>
inline constexpr auto kEnumNames = EnumNamesOf<E>();

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}
constexpr bool IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

// Value names the text reads back as those values: identifiers of at most
// 255 characters, none of the words the text reads as values of their own,
// no two the same without regard to case.
template <class E>
constexpr bool EnumNamesReadBack() {
  const auto& names = kEnumNames<E>;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!IsIdentifier(names[i])) return false;
    for (std::string_view word : {"True", "False", "nil", "Null"})
      if (SameAscii(names[i], word)) return false;
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (SameAscii(names[i], names[j])) return false;
  }
  return true;
}

// The enumeration of an enumeration member or of a set member.
template <class T>
struct TEnumOf {
  using Type = T;
};
template <class E>
struct TEnumOf<rtl::TSet<E>> {
  using Type = E;
};

template <class T>
struct TOps;

// The functions of a container of T, shared by lists and collections.
template <class C>
struct TSequenceOps {
  static std::size_t Count(const void* c) { return static_cast<const C*>(c)->size(); }
  static const void* At(const void* c, std::size_t i) { return &(*static_cast<const C*>(c))[i]; }
  static void* Append(void* c) { return &static_cast<C*>(c)->emplace_back(); }
  static void Clear(void* c) { static_cast<C*>(c)->clear(); }
};
template <class T, std::size_t N>
struct TSequenceOps<std::array<T, N>> {
  using C = std::array<T, N>;
  static std::size_t Count(const void*) { return N; }
  static const void* At(const void* c, std::size_t i) { return &(*static_cast<const C*>(c))[i]; }
  // An array is read in turn: Clear starts over, Append takes the next.
  static void* Append(void*) { return nullptr; }
  static void Clear(void*) {}
};

template <class T>
constexpr TPlainOps MakeOps() {
  TPlainOps ops{TPlainKind::String};
  if constexpr (std::is_same_v<T, std::string>) {
    ops.Kind = TPlainKind::String;
  } else if constexpr (std::is_same_v<T, bool>) {
    ops.Kind = TPlainKind::Bool;
  } else if constexpr (std::is_same_v<T, double>) {
    ops.Kind = TPlainKind::Double;
  } else if constexpr (std::is_same_v<T, float>) {
    ops.Kind = TPlainKind::Single;
  } else if constexpr (std::is_same_v<T, std::vector<std::byte>>) {
    ops.Kind = TPlainKind::Binary;
  } else if constexpr (std::is_same_v<T, TKeptEntries>) {
    ops.Kind = TPlainKind::Kept;
  } else if constexpr (std::is_integral_v<T>) {
    ops.Kind = sizeof(T) == 4 ? TPlainKind::Int32 : TPlainKind::Int64;
    // Another type of the same width (long long beside a long std::int64_t)
    // is reached through its own functions, not as the other type.
    if constexpr (!std::is_same_v<T, std::int32_t> && !std::is_same_v<T, std::int64_t>) {
      ops.Ordinal = [](const void* v) {
        return static_cast<std::int64_t>(*static_cast<const T*>(v));
      };
      ops.SetOrdinal = [](void* v, std::int64_t o) { *static_cast<T*>(v) = static_cast<T>(o); };
    }
  } else if constexpr (std::is_enum_v<T> || TIsSet<T>::value) {
    using E = typename TEnumOf<T>::Type;
    static_assert(EnumNamesReadBack<E>(),
                  "the names of an enumeration must be identifiers of at most 255 characters, "
                  "none of True, False, nil and Null, no two alike without regard to case");
    ops.Kind = std::is_enum_v<T> ? TPlainKind::Enum : TPlainKind::Set;
    ops.Names = kEnumNames<E>.data();
    ops.NameCount = kEnumNames<E>.size();
    if constexpr (std::is_enum_v<T>) {
      ops.Ordinal = [](const void* v) {
        return static_cast<std::int64_t>(*static_cast<const T*>(v));
      };
      ops.SetOrdinal = [](void* v, std::int64_t o) { *static_cast<T*>(v) = static_cast<T>(o); };
    } else {
      ops.Ordinal = [](const void* v) {
        return static_cast<std::int64_t>(static_cast<const T*>(v)->Bits());
      };
      ops.SetOrdinal = [](void* v, std::int64_t o) {
        *static_cast<T*>(v) = T::FromBits(static_cast<std::uint64_t>(o));
      };
    }
  } else if constexpr (TSequence<T>::value) {
    using E = typename TSequence<T>::Element;
    using S = TSequenceOps<T>;
    if constexpr (Described<E>) {
      ops.Kind = TPlainKind::Collection;
      ops.Type = &TypeOf<E>;
    } else {
      ops.Kind = TPlainKind::List;
      ops.Inner = &TOps<E>::kOps;
    }
    ops.Count = &S::Count;
    ops.At = &S::At;
    ops.Append = &S::Append;
    ops.Clear = &S::Clear;
    if constexpr (requires { TSequence<T>::kFixed; }) ops.Fixed = TSequence<T>::kFixed;
  } else if constexpr (TOptionalOf<T>::value || TPointerOf<T>::value) {
    if constexpr (TOptionalOf<T>::value) {
      ops.Kind = TPlainKind::Optional;
      ops.Inner = &TOps<typename TOptionalOf<T>::Value>::kOps;
      ops.Append = [](void* o) -> void* { return &static_cast<T*>(o)->emplace(); };
    } else {
      using V = typename TPointerOf<T>::Value;
      ops.Kind = TPlainKind::Pointer;
      ops.Type = &TypeOf<V>;
      ops.Append = [](void* o) -> void* {
        *static_cast<T*>(o) = std::make_unique<V>();
        return static_cast<T*>(o)->get();
      };
    }
    ops.Count = [](const void* o) -> std::size_t { return *static_cast<const T*>(o) ? 1 : 0; };
    ops.At = [](const void* o, std::size_t) -> const void* { return &**static_cast<const T*>(o); };
    ops.Clear = [](void* o) { static_cast<T*>(o)->reset(); };
  } else if constexpr (TMapOf<T>::value) {
    ops.Kind = TPlainKind::Map;
    ops.Inner = &TOps<typename TMapOf<T>::Value>::kOps;
    ops.Count = [](const void* m) -> std::size_t { return static_cast<const T*>(m)->size(); };
    ops.Clear = [](void* m) { static_cast<T*>(m)->clear(); };
    ops.Keys = [](const void* m, std::vector<std::pair<std::string_view, const void*>>& out) {
      for (const auto& [key, value] : *static_cast<const T*>(m)) out.emplace_back(key, &value);
    };
    ops.Insert = [](void* m, std::string&& key) -> void* {
      return &(*static_cast<T*>(m))[std::move(key)];
    };
  } else {
    ops.Kind = TPlainKind::Struct;
    ops.Type = &TypeOf<T>;
  }
  return ops;
}

template <class T>
struct TOps {
  static constexpr TPlainOps kOps = MakeOps<T>();
};

template <auto M>
struct TMemberOf;
template <class C, class T, T C::*M>
struct TMemberOf<M> {
  using Type = T;
  using Class = C;
};

// Member M of an object of type C; M may be a member of a base of C.
template <class C, auto M>
void* MemberAddress(void* object) {
  return &(static_cast<C*>(object)->*M);
}

constexpr void ApplyOption(TPlainMember& member, const TPlainOption& option) {
  // What a reading kept is no entry: it takes no name, and no name of the
  // text matches its empty one.
  if (member.Kept) return;
  if (option.Kind == TPlainOption::Name) member.Name = option.Text;
  if (option.Kind == TPlainOption::Former) {
    if (member.FormerCount < TPlainMember::kMaxFormerNames)
      member.FormerNames[member.FormerCount] = option.Text;
    ++member.FormerCount;
  }
  if (option.Kind == TPlainOption::Exact || option.Kind == TPlainOption::Digits15)
    member.Form = option.Kind;
  if (option.Kind == TPlainOption::Windows1252) member.Windows1252 = true;
}

// One member of the table of struct C, reached through a C so that a member
// of a base that does not start it is found; ops is null for a type object
// text cannot hold, which the description's own check reports by the
// member's name.
template <auto M, class C, class... O>
constexpr TPlainMember Member(std::string_view name, O... options) {
  using T = typename TMemberOf<M>::Type;
  TPlainMember member{name, nullptr, &MemberAddress<C, M>};
  if constexpr (Holds<T>()) member.Ops = &TOps<T>::kOps;
  if constexpr (std::is_same_v<T, TKeptEntries>) {
    member.Name = {};
    member.Kept = true;
  }
  (ApplyOption(member, options), ...);
  return member;
}

// Names are looked up without regard to case, so two that differ only in
// case are the same name. A former name is looked up like the current ones:
// no name of a struct's members, current or former, may be another.
constexpr std::size_t NameCount(const TPlainMember& m) {
  return 1 + (m.FormerCount < TPlainMember::kMaxFormerNames ? m.FormerCount
                                                            : TPlainMember::kMaxFormerNames);
}
constexpr std::string_view NameAt(const TPlainMember& m, std::size_t k) {
  return k == 0 ? m.Name : m.FormerNames[k - 1];
}
constexpr bool NamesDistinct(const TPlainMember* members, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t a = 0; a < NameCount(members[i]); ++a)
      for (std::size_t j = i; j < count; ++j)
        for (std::size_t b = j == i ? a + 1 : 0; b < NameCount(members[j]); ++b)
          if (SameAscii(NameAt(members[i], a), NameAt(members[j], b))) return false;
  return true;
}

// A name the text can carry: an identifier of at most 255 characters that
// is none of the grammar's words.
constexpr bool IsEntryName(std::string_view name) {
  if (!IsIdentifier(name)) return false;
  for (std::string_view word : {"object", "inherited", "inline", "end", "item"})
    if (SameAscii(name, word)) return false;
  return true;
}
constexpr bool NamesValid(const TPlainMember* members, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const TPlainMember& member = members[i];
    if (member.Kept) continue;
    if (!IsEntryName(member.Name) || member.FormerCount > TPlainMember::kMaxFormerNames)
      return false;
    for (std::size_t k = 0; k < member.FormerCount; ++k)
      if (!IsEntryName(member.FormerNames[k])) return false;
  }
  return true;
}

// A struct's former names, from a FormerNames(const T*) found beside it.
template <class T>
concept Renamed = requires {
  FormerNames(TExactly<T>{});
};
template <class T>
inline constexpr auto kFormerTypeNames = FormerNames(TExactly<T>{});

template <class T>
constexpr const std::string_view* FormerTypeNames() {
  if constexpr (Renamed<T>)
    return kFormerTypeNames<T>.data();
  else
    return nullptr;
}
template <class T>
constexpr std::size_t FormerTypeCount() {
  if constexpr (Renamed<T>)
    return kFormerTypeNames<T>.size();
  else
    return 0;
}

// Former names that a block's header can carry, none the struct's name or
// another of them without regard to case.
template <class T>
constexpr bool FormerTypeNamesValid(std::string_view name) {
  if constexpr (Renamed<T>) {
    const auto& former = kFormerTypeNames<T>;
    for (std::size_t i = 0; i < former.size(); ++i) {
      if (!IsIdentifier(former[i]) || SameAscii(former[i], name)) return false;
      for (std::size_t j = i + 1; j < former.size(); ++j)
        if (SameAscii(former[i], former[j])) return false;
    }
  }
  return true;
}

}  // namespace detail

// ---- entry points ----

// Writes value as "object Name: T ... end", T being the described name, with
// CR LF line ends and the component writer's layout.
template <class T>
std::string Write(const T& value, std::string_view objectName = {}) {
  static_assert(detail::Described<T>,
                "objecttext::Write takes a type described with OBJECTTEXT_DESCRIBE(Type, "
                "members...) in its namespace");
  if constexpr (detail::Described<T>)
    return WritePlain(*detail::TypeOf<T>(), &value, objectName);
  else
    return {};
}

// Reads the first object block of text into value: its class must be T's
// name; members the text leaves out keep what they hold. Fails as reading a
// component does; on failure value keeps the entries applied before. Under
// options.Unknown Skip or Keep, what a component reading would pass over is
// passed over, with the same warnings; Keep keeps it in the struct's
// TKeptEntries member, when the block's or item's struct has one (one named
// in the description, never an entry of the text), and Write puts it back
// after the known members.
template <class T>
void Read(std::string_view text, T& value, const TReadOptions& options = {}) {
  static_assert(detail::Described<T>,
                "objecttext::Read takes a type described with OBJECTTEXT_DESCRIBE(Type, "
                "members...) in its namespace");
  if constexpr (detail::Described<T>) ReadPlain(text, *detail::TypeOf<T>(), &value, options);
}

// The same into a default-made T.
template <class T>
T Read(std::string_view text, const TReadOptions& options = {}) {
  T value{};
  Read(text, value, options);
  return value;
}

// The same from a parsed tree, with the same results and failures, but
// without places in the text.
template <class T>
void Read(const TObjectTextNode& node, T& value, const TReadOptions& options = {}) {
  static_assert(detail::Described<T>,
                "objecttext::Read takes a type described with OBJECTTEXT_DESCRIBE(Type, "
                "members...) in its namespace");
  if constexpr (detail::Described<T>) ReadPlain(node, *detail::TypeOf<T>(), &value, options);
}

}  // namespace objecttext

// ---- the description macro ----

#define OBJECTTEXT_DETAIL_PARENS ()
#define OBJECTTEXT_DETAIL_EXPAND(...) \
  OBJECTTEXT_DETAIL_EXPAND3(OBJECTTEXT_DETAIL_EXPAND3(OBJECTTEXT_DETAIL_EXPAND3(__VA_ARGS__)))
#define OBJECTTEXT_DETAIL_EXPAND3(...) \
  OBJECTTEXT_DETAIL_EXPAND2(OBJECTTEXT_DETAIL_EXPAND2(OBJECTTEXT_DETAIL_EXPAND2(__VA_ARGS__)))
#define OBJECTTEXT_DETAIL_EXPAND2(...) \
  OBJECTTEXT_DETAIL_EXPAND1(OBJECTTEXT_DETAIL_EXPAND1(OBJECTTEXT_DETAIL_EXPAND1(__VA_ARGS__)))
#define OBJECTTEXT_DETAIL_EXPAND1(...) __VA_ARGS__
// macro(data, element) for each element, up to 81.
#define OBJECTTEXT_DETAIL_FOR_EACH(macro, data, ...) \
  __VA_OPT__(OBJECTTEXT_DETAIL_EXPAND(OBJECTTEXT_DETAIL_FOR_EACH_STEP(macro, data, __VA_ARGS__)))
#define OBJECTTEXT_DETAIL_FOR_EACH_STEP(macro, data, first, ...) \
  macro(data, first) __VA_OPT__(                                 \
      OBJECTTEXT_DETAIL_FOR_EACH_AGAIN OBJECTTEXT_DETAIL_PARENS(macro, data, __VA_ARGS__))
#define OBJECTTEXT_DETAIL_FOR_EACH_AGAIN() OBJECTTEXT_DETAIL_FOR_EACH_STEP

// An element is a member's identifier, or (identifier, options...).
#define OBJECTTEXT_DETAIL_CAT(a, b) OBJECTTEXT_DETAIL_CAT_(a, b)
#define OBJECTTEXT_DETAIL_CAT_(a, b) a##b
#define OBJECTTEXT_DETAIL_PROBE(...) ~, 1
#define OBJECTTEXT_DETAIL_SECOND(a, b, ...) b
#define OBJECTTEXT_DETAIL_IS_PAREN(x) OBJECTTEXT_DETAIL_IS_PAREN_(OBJECTTEXT_DETAIL_PROBE x)
#define OBJECTTEXT_DETAIL_IS_PAREN_(...) OBJECTTEXT_DETAIL_SECOND(__VA_ARGS__, 0, ~)
#define OBJECTTEXT_DETAIL_UNPAREN(...) __VA_ARGS__
#define OBJECTTEXT_DETAIL_FIRST(first, ...) first
#define OBJECTTEXT_DETAIL_APPLY(macro, ...) macro(__VA_ARGS__)

#define OBJECTTEXT_DETAIL_IDENT(x) \
  OBJECTTEXT_DETAIL_CAT(OBJECTTEXT_DETAIL_IDENT_, OBJECTTEXT_DETAIL_IS_PAREN(x))(x)
#define OBJECTTEXT_DETAIL_IDENT_0(x) x
#define OBJECTTEXT_DETAIL_IDENT_1(x) \
  OBJECTTEXT_DETAIL_APPLY(OBJECTTEXT_DETAIL_FIRST, OBJECTTEXT_DETAIL_UNPAREN x)

#define OBJECTTEXT_DETAIL_CHECK(Type, x) \
  OBJECTTEXT_DETAIL_APPLY(OBJECTTEXT_DETAIL_CHECK_, Type, OBJECTTEXT_DETAIL_IDENT(x))
#define OBJECTTEXT_DETAIL_CHECK_(Type, m)                                                   \
  static_assert(::objecttext::detail::Holds<decltype(Type::m)>(),                           \
                "object text cannot hold the member " #m " of " #Type                       \
                ": its type is none of std::string, a signed 32- or 64-bit integer, bool, " \
                "double, float, an enumeration with EnumNames, rtl::TSet, "                 \
                "std::vector<std::byte>, a described struct, std::vector or std::deque "    \
                "of one, std::vector or std::array of the others, std::optional, "          \
                "std::unique_ptr of a described struct, or a map with std::string keys");

#define OBJECTTEXT_DETAIL_ENTRY(Type, x) \
  OBJECTTEXT_DETAIL_CAT(OBJECTTEXT_DETAIL_ENTRY_, OBJECTTEXT_DETAIL_IS_PAREN(x))(Type, x)
#define OBJECTTEXT_DETAIL_ENTRY_0(Type, m) ::objecttext::detail::Member<&Type::m, Type>(#m),
#define OBJECTTEXT_DETAIL_ENTRY_1(Type, x) \
  OBJECTTEXT_DETAIL_APPLY(OBJECTTEXT_DETAIL_ENTRY_WITH, Type, OBJECTTEXT_DETAIL_UNPAREN x)
#define OBJECTTEXT_DETAIL_ENTRY_WITH(Type, m, ...) \
  ::objecttext::detail::Member<&Type::m, Type>(#m, __VA_ARGS__),

// Describes the struct Type by its members, in the order they are written;
// stands in Type's namespace. See the top of this header.
#define OBJECTTEXT_DESCRIBE(Type, ...)                                                          \
  [[maybe_unused]] inline const ::objecttext::TPlainType& ObjectTextDescription(const Type*) {  \
    OBJECTTEXT_DETAIL_FOR_EACH(OBJECTTEXT_DETAIL_CHECK, Type, __VA_ARGS__)                      \
    /* The last entry only keeps a struct without members from an empty table. */               \
    static constexpr ::objecttext::TPlainMember kMembers[] = {                                  \
        OBJECTTEXT_DETAIL_FOR_EACH(OBJECTTEXT_DETAIL_ENTRY, Type, __VA_ARGS__){}};              \
    constexpr ::std::size_t kCount = sizeof(kMembers) / sizeof(kMembers[0]) - 1;                \
    static_assert(::objecttext::detail::NamesDistinct(kMembers, kCount),                        \
                  "two members of " #Type                                                       \
                  " have the same name in the text, "                                           \
                  "or a former name is a name the struct already uses, "                        \
                  "compared without regard to case");                                           \
    static_assert(::objecttext::detail::NamesValid(kMembers, kCount),                           \
                  "a name or former name of a member of " #Type                                 \
                  " is no identifier of at most 255 "                                           \
                  "characters, or is one of object, inherited, inline, end, item; "             \
                  "or a member has more than four former names");                               \
    static_assert(::objecttext::detail::FormerTypeNamesValid<Type>(#Type),                      \
                  "a former name of " #Type                                                     \
                  " is no identifier of at most 255 characters, "                               \
                  "or is its name or another of its former names without regard to case");      \
    static const ::objecttext::TPlainType kType{#Type,                                          \
                                                kMembers,                                       \
                                                kCount,                                         \
                                                &::objecttext::detail::DefaultsOf<Type>,        \
                                                ::objecttext::detail::FormerTypeNames<Type>(),  \
                                                ::objecttext::detail::FormerTypeCount<Type>()}; \
    return kType;                                                                               \
  }
