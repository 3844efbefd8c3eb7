// A component class of the tests' own with a property of every kind, a
// sub-object and a collection of its own items, declared the way a user
// declares classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <objecttext/rtl/classes.h>

namespace everykind {

enum class TShade { Red, Green, Blue };
constexpr auto EnumNames(TShade) {
  return rtl::Names("Red", "Green", "Blue");
}

enum class TStyle { Bold, Italic, Underline };
constexpr auto EnumNames(TStyle) {
  return rtl::Names("Bold", "Italic", "Underline");
}

// A sub-object: owned by its component, written as Font.Size and so on.
class TFont : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TFont, rtl::TPersistent)

 public:
  std::int32_t Size = 10;
  TShade Color = TShade::Red;
  rtl::TSet<TStyle> Style;

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TFont::Size>("Size").Default(10),
                           Prop<&TFont::Color>("Color").Default(TShade::Red),
                           Prop<&TFont::Style>("Style").Default({}));
  }
};

class TEntry : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TEntry, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  std::string Caption;
  bool Checked = false;

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TEntry::Caption>("Caption").Unicode(),
                           Prop<&TEntry::Checked>("Checked").Default(false));
  }
};

class TEveryKind : public rtl::TComponent {
  OBJECTTEXT_CLASS(TEveryKind, rtl::TComponent)

 public:
  explicit TEveryKind(rtl::TComponent* owner) : TComponent(owner), Entries(TEntry::StaticClass()) {}

  std::string Title;  // ANSI code page
  std::int32_t Count = 0;
  double Ratio = 0;
  bool Locked = false;
  TShade Shade = TShade::Red;
  rtl::TSet<TStyle> Styles;
  std::int64_t Big = 0;
  float Scale = 0;
  std::string Caption;  // UTF-8
  std::vector<std::byte> Data;
  TFont Font;
  rtl::TCollection Entries;
  std::string Note;    // written only when HasNote says so
  std::string Secret;  // never written

  // Read and written through member functions; counts the writes.
  std::int32_t Level() const { return level_; }
  void SetLevel(std::int32_t v) {
    level_ = v;
    ++levelWrites;
  }
  bool HasNote() const { return Note != "-"; }
  int levelWrites = 0;

  static auto Published() {
    using rtl::Prop;
    using E = TEveryKind;
    return rtl::Properties(
        Prop<&E::Title>("Title"), Prop<&E::Count>("Count"), Prop<&E::Ratio>("Ratio"),
        Prop<&E::Locked>("Locked").Default(false), Prop<&E::Shade>("Shade").Default(TShade::Red),
        Prop<&E::Styles>("Styles").Default({}), Prop<&E::Big>("Big").Default(0),
        Prop<&E::Scale>("Scale"), Prop<&E::Caption>("Caption").Unicode(), Prop<&E::Data>("Data"),
        Prop<&E::Font>("Font"), Prop<&E::Entries>("Entries"),
        Prop<&E::Level, &E::SetLevel>("Level").Default(1),
        Prop<&E::Note>("Note").Stored<&E::HasNote>(), Prop<&E::Secret>("Secret").Stored(false));
  }

 private:
  std::int32_t level_ = 1;
};

}  // namespace everykind
