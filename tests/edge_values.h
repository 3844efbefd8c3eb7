// A component class of the tests' own whose properties hold the edge values
// of every kind: the longest names, the widest set, doubles and singles in
// the 15-digit and in the exact form, and items whose class asks for exact
// numbers as a whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/rtl/classes.h>

namespace edgevalues {

// 64 names of 255 letters, the most a name holds: name i starts with the
// letters 'A' + i % 26 and 'a' + i / 26 and goes on with x.
inline constexpr auto kLongNames = [] {
  std::array<std::array<char, 255>, 64> names{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    names[i].fill('x');
    names[i][0] = static_cast<char>('A' + i % 26);
    names[i][1] = static_cast<char>('a' + i / 26);
  }
  return names;
}();

enum class TLong : std::uint8_t {};  // 64 values, named by kLongNames
constexpr auto EnumNames(TLong) {
  std::array<std::string_view, 64> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = std::string_view(kLongNames[i].data(), kLongNames[i].size());
  return names;
}

inline constexpr auto kLongPropertyName = [] {
  std::array<char, 255> name{};
  name.fill('p');
  name[0] = 'P';
  return name;
}();

// Items whose class asks for the exact form of all its doubles and singles.
class TExactItem : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TExactItem, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  double D = 0;
  float F = 0;

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TExactItem::D>("D"), Prop<&TExactItem::F>("F")).Exact();
  }
};

class TEdges : public rtl::TComponent {
  OBJECTTEXT_CLASS(TEdges, rtl::TComponent)

 public:
  explicit TEdges(rtl::TComponent* owner) : TComponent(owner), Items(TExactItem::StaticClass()) {}

  std::string Ansi;
  std::string Wide;  // UTF-8
  std::int32_t I32 = 0;
  std::int64_t I64 = 0;
  double Plain = 0;
  double Exact = 0;
  float PlainSingle = 0;
  float ExactSingle = 0;
  bool Flag = false;
  TLong Choice{};
  rtl::TSet<TLong> Choices;
  std::vector<std::byte> Bytes;
  std::int32_t Long = 0;
  rtl::TCollection Items;

  static auto Published() {
    using rtl::Prop;
    using E = TEdges;
    return rtl::Properties(
        Prop<&E::Ansi>("Ansi"), Prop<&E::Wide>("Wide").Unicode(), Prop<&E::I32>("I32"),
        Prop<&E::I64>("I64"), Prop<&E::Plain>("Plain"), Prop<&E::Exact>("Exact").Exact(),
        Prop<&E::PlainSingle>("PlainSingle"), Prop<&E::ExactSingle>("ExactSingle").Exact(),
        Prop<&E::Flag>("Flag"), Prop<&E::Choice>("Choice"), Prop<&E::Choices>("Choices"),
        Prop<&E::Bytes>("Bytes"),
        Prop<&E::Long>(std::string_view(kLongPropertyName.data(), kLongPropertyName.size())),
        Prop<&E::Items>("Items"));
  }
};

}  // namespace edgevalues
