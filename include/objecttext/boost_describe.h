// Types described with Boost.Describe as plain types: a struct described with
// BOOST_DESCRIBE_STRUCT is written and read as if described with
// OBJECTTEXT_DESCRIBE, and an enumeration described with BOOST_DESCRIBE_ENUM
// as if it had EnumNames. Include it where such types are written or read;
// the library itself does not need Boost, only this header does (1.81 or
// later).
//
//   struct Book { std::string Title; int Pages = 0; };
//   BOOST_DESCRIBE_STRUCT(Book, (), (Title, Pages))
//   std::string text = objecttext::Write(book);  // object Book ...
//
// The public data members of the struct itself are its members, in the order
// of the description, under their own names; a base's members are not. The
// class name is the struct's name without its namespaces; a FormerNames(const
// T*) beside the struct gives its former names, as for OBJECTTEXT_DESCRIBE
// (its members have no options, so no former names). An enumeration's
// values must be 0, 1, 2... in the order of its description.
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

namespace objecttext::detail {

template <class T, class... D>
inline constexpr TPlainMember kBoostMembers[] = {Member<D::pointer>(D::name)...};

// Every member's type is one the text holds (the compiler names the member in
// its note on the failed instantiation), and the names can be told apart.
template <class T, template <class...> class L, class... D>
constexpr bool BoostMembersValid(L<D...>) {
  static_assert((Holds<std::remove_cvref_t<decltype(std::declval<T&>().*D::pointer)>>() && ...),
                "object text cannot hold a member of a struct described with "
                "BOOST_DESCRIBE_STRUCT: see the member named in the instantiation above");
  if constexpr (sizeof...(D) == 0) {
    return true;
  } else {
    static_assert(NamesDistinct(kBoostMembers<T, D...>),
                  "two members of a struct described with BOOST_DESCRIBE_STRUCT have the same "
                  "name in the text, compared without regard to case");
    static_assert(NamesValid(kBoostMembers<T, D...>),
                  "a member of a struct described with BOOST_DESCRIBE_STRUCT is named object, "
                  "inherited, inline, end or item");
    return true;
  }
}

template <class T, template <class...> class L, class... D>
constexpr const TPlainMember* BoostMembers(L<D...>) {
  if constexpr (sizeof...(D) == 0)
    return nullptr;
  else
    return kBoostMembers<T, D...>;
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
  using TMembers = boost::describe::describe_members<T, boost::describe::mod_public>;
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
