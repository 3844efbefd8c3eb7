// Types described with Boost.Describe as plain types: a struct described with
// BOOST_DESCRIBE_STRUCT is written and read as if described with
// OBJECTTEXT_DESCRIBE, and an enumeration described with BOOST_DESCRIBE_ENUM
// as if it had EnumNames. Include it where such types are written or read;
// the library itself does not need Boost, only this header does (1.81 or
// later).
//
//   struct Book { std::string Title; int Pages = 0; double Price = 0; };
//   BOOST_DESCRIBE_STRUCT(Book, (), (Title, Pages, Price))
//   std::string text = objecttext::Write(book);  // object Book ...
//
// The members are the public data members of the struct's described public
// bases, then the struct's own, in the order of the descriptions, as Boost
// lists them with mod_inherited. A base left out of the description's base
// list, or one that is not described itself, adds no members; a base's
// member hidden by one of the same name in the struct is left out, and a
// virtual base reached twice gives its members once. Two members that reach
// the text under the same name are refused at compile time, inherited ones
// included.
//
// Options for named members, as OBJECTTEXT_DESCRIBE's parentheses give them,
// come from a constexpr MemberOptions function beside the struct, declared
// before the struct is written or read:
//
//   constexpr auto MemberOptions(const Book*) {
//     return std::array{objecttext::Options("Price", objecttext::Digits15),
//                       objecttext::Options("Title", objecttext::Named("Name"),
//                                           objecttext::Formerly("Heading"))};
//   }
//
// Each entry names a member by its identifier and gives it options; a name
// that is no member of the struct, inherited ones included, is a compile-time
// error whose instantiation shows the name (TOptionForNoMember<...>). An
// inherited member takes its base's MemberOptions first, then the struct's.
// The class name is the struct's name without its namespaces; a
// FormerNames(const T*) beside the struct gives its former names, as for
// OBJECTTEXT_DESCRIBE; neither function of a base is taken for the struct.
// An enumeration's values must be 0, 1, 2... in the order of its
// description.
#pragma once

#if !__has_include(<boost/describe.hpp>)
#error "objecttext/boost_describe.h needs Boost.Describe (Boost 1.81 or later)"
#endif

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/core/type_name.hpp>
#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include <objecttext/plain.h>

namespace objecttext {

// The options of one member of a struct described with BOOST_DESCRIBE_STRUCT,
// named by its identifier; see the top of this header.
struct TMemberOptions {
  static constexpr std::size_t kMaxOptions = 8;
  std::string_view Member;
  std::array<TPlainOption, kMaxOptions> Options{};
  std::size_t Count = 0;
};

template <class... O>
constexpr TMemberOptions Options(std::string_view member, O... options) {
  static_assert((std::is_same_v<O, TPlainOption> && ...),
                "objecttext::Options takes a member's identifier and then options such as "
                "objecttext::Named(\"Other\")");
  static_assert(sizeof...(O) <= TMemberOptions::kMaxOptions,
                "objecttext::Options takes at most eight options for one member");
  return {member, {options...}, sizeof...(O)};
}

}  // namespace objecttext

namespace objecttext::detail {

namespace describe = boost::describe;
namespace mp11 = boost::mp11;

template <class T>
concept HasMemberOptions = requires {
  MemberOptions(TExactly<T>{});
};
template <class T>
inline constexpr auto kMemberOptions = MemberOptions(TExactly<T>{});

// Applies what the MemberOptions beside C give the member called name.
template <class C>
constexpr void ApplyMemberOptions(TPlainMember& member, std::string_view name) {
  if constexpr (HasMemberOptions<C>)
    for (const TMemberOptions& entry : kMemberOptions<C>)
      if (entry.Member == name)
        for (std::size_t k = 0; k < entry.Count && k < TMemberOptions::kMaxOptions; ++k)
          ApplyOption(member, entry.Options[k]);
}

template <class T>
struct TBoostMemberList;
template <class T, class TMembers>
constexpr bool OptionsNameMembers();

// A base's members: its own list when it is described, else none.
template <class B, bool = describe::has_describe_members<B>::value>
struct TBaseMembers {
  using type = mp11::mp_list<>;
};
template <class B>
struct TBaseMembers<B, true> {
  using type = typename TBoostMemberList<B>::type;
  static_assert(OptionsNameMembers<B, type>());
};

template <class D1, class D2>
using TSameName = mp11::mp_bool<std::string_view(D1::name) == std::string_view(D2::name)>;

// The public members of T's described public bases, less those T hides, then
// T's own public members. Boost's mod_inherited gives the same list where
// every base is described, and fails to compile where one is not.
template <class T>
struct TBoostMemberList {
  using TOwn = describe::describe_members<T, describe::mod_public>;
  template <class BD>
  using TOf = typename TBaseMembers<typename BD::type>::type;
  using TInherited =
      mp11::mp_apply<mp11::mp_append,
                     mp11::mp_push_front<
                         mp11::mp_transform<TOf, describe::describe_bases<T, describe::mod_public>>,
                         mp11::mp_list<>>>;
  template <class D>
  using THidden = mp11::mp_any_of_q<TOwn, mp11::mp_bind_front<TSameName, D>>;
  // A virtual base reached twice gives its members once, at the first.
  using type = mp11::mp_append<mp11::mp_unique<mp11::mp_remove_if<TInherited, THidden>>, TOwn>;
};

template <class T, class D>
constexpr TPlainMember BoostMember() {
  TPlainMember member = Member<D::pointer, T>(D::name);
  using TDeclaring = typename TMemberOf<D::pointer>::Class;
  if constexpr (!std::is_same_v<TDeclaring, T>) ApplyMemberOptions<TDeclaring>(member, D::name);
  ApplyMemberOptions<T>(member, D::name);
  return member;
}

// The table; its last entry keeps a struct without members from having an
// empty one, and is not counted.
template <class T, class... D>
inline constexpr TPlainMember kBoostMembers[] = {BoostMember<T, D>()..., TPlainMember{}};

template <class T, template <class...> class L, class... D>
constexpr const TPlainMember* BoostMembers(L<D...>) {
  return kBoostMembers<T, D...>;
}

// The index of the first MemberOptions entry that names no member, or the
// number of entries.
template <class T, template <class...> class L, class... D>
constexpr std::size_t FirstOptionForNoMember(L<D...>) {
  if constexpr (HasMemberOptions<T>) {
    const auto& entries = kMemberOptions<T>;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (((entries[i].Member != std::string_view(D::name)) && ...)) return i;
    return entries.size();
  } else {
    return 0;
  }
}

template <std::size_t N>
struct TMemberName {
  char Text[N + 1]{};
  constexpr TMemberName(std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) Text[i] = name[i];
  }
};
// Instantiated only for an entry that names no member, with its name.
template <class T, TMemberName Name>
struct TOptionForNoMember {
  static_assert(sizeof(T) == 0,
                "objecttext::Options names no member of the struct described with "
                "BOOST_DESCRIBE_STRUCT: the name is in the instantiation above");
  static constexpr bool kValue = false;
};

template <class T, class TMembers>
constexpr bool OptionsNameMembers() {
  if constexpr (!HasMemberOptions<T>) {
    return true;
  } else {
    constexpr std::size_t kBad = FirstOptionForNoMember<T>(TMembers{});
    if constexpr (kBad == kMemberOptions<T>.size()) {
      return true;
    } else {
      constexpr std::string_view kName = kMemberOptions<T>[kBad].Member;
      return TOptionForNoMember<T, TMemberName<kName.size()>(kName)>::kValue;
    }
  }
}

// Every member's type is one the text holds (the compiler names the member in
// its note on the failed instantiation), and the names can be told apart.
template <class T, template <class...> class L, class... D>
constexpr bool BoostMembersValid(L<D...>) {
  static_assert((Holds<std::remove_cvref_t<decltype(std::declval<T&>().*D::pointer)>>() && ...),
                "object text cannot hold a member of a struct described with "
                "BOOST_DESCRIBE_STRUCT: see the member named in the instantiation above");
  static_assert(NamesDistinct(kBoostMembers<T, D...>, sizeof...(D)),
                "two members of a struct described with BOOST_DESCRIBE_STRUCT have the same "
                "name in the text, inherited ones included, or a former name is a name the "
                "struct already uses, compared without regard to case");
  static_assert(NamesValid(kBoostMembers<T, D...>, sizeof...(D)),
                "a name or former name of a member of a struct described with "
                "BOOST_DESCRIBE_STRUCT is no identifier of at most 255 characters, or is one "
                "of object, inherited, inline, end, item; or a member has more than four "
                "former names");
  return true;
}

// The struct's name without namespaces or template arguments.
inline std::string ShortTypeName(std::string name) {
  if (const std::size_t angle = name.find('<'); angle != std::string::npos) name.resize(angle);
  if (const std::size_t colon = name.rfind(':'); colon != std::string::npos)
    name.erase(0, colon + 1);
  if (const std::size_t blank = name.rfind(' '); blank != std::string::npos)
    name.erase(0, blank + 1);  // "struct " and the like
  return name;
}

template <class T>
struct TForeignDescription<
    T, std::enable_if_t<boost::describe::has_describe_members<T>::value && !std::is_enum_v<T>>> {
  using TMembers = typename TBoostMemberList<T>::type;
  static_assert(OptionsNameMembers<T, TMembers>());
  static_assert(BoostMembersValid<T>(TMembers{}));
  static_assert(FormerTypeNamesValid<T>({}),
                "a former name of a struct described with BOOST_DESCRIBE_STRUCT is no identifier "
                "of at most 255 characters, or is another of its former names");

  static const TPlainType& Get() {
    static const std::string name = ShortTypeName(boost::core::type_name<T>());
    static const TPlainType type{
        name,           BoostMembers<T>(TMembers{}), boost::mp11::mp_size<TMembers>::value,
        &DefaultsOf<T>, FormerTypeNames<T>(),        FormerTypeCount<T>()};
    return type;
  }
};

template <template <class...> class L, class... D>
constexpr bool InValueOrder(L<D...>) {
  std::size_t i = 0;
  return ((static_cast<std::size_t>(D::value) == i++) && ...);
}

template <class E>
struct TForeignDescription<E,
                           std::enable_if_t<boost::describe::has_describe_enumerators<E>::value>> {
  using TValues = boost::describe::describe_enumerators<E>;
  static_assert(InValueOrder(TValues{}),
                "an enumeration described with BOOST_DESCRIBE_ENUM is written by name only when "
                "its values are 0, 1, 2... in the order of the description");
  static constexpr auto kNames = []<template <class...> class L, class... D>(L<D...>) {
    return std::array<std::string_view, sizeof...(D)>{std::string_view(D::name)...};
  }(TValues{});
};

}  // namespace objecttext::detail
