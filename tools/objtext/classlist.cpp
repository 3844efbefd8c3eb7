#include "classlist.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/registry.h>

namespace objtext {

namespace {

// A class a text may meet: registered, or made by a collection of one.
struct TKnownClass {
  const rtl::TClassInfo* Info;
  std::string MadeBy;  // "TTrack.TrackPoints" for an item class; empty when registered
};

// An instance made through the class's virtual constructor, with no owner,
// so that its collections tell their item classes; null for a class that
// cannot be made.
std::unique_ptr<rtl::TPersistent> MakeInstance(const rtl::TClassInfo& cls) {
  if (cls.CreateComponent) return std::unique_ptr<rtl::TPersistent>(cls.CreateComponent(nullptr));
  if (cls.CreateItem) return std::unique_ptr<rtl::TPersistent>(cls.CreateItem(nullptr));
  return nullptr;
}

const rtl::TClassInfo* ItemClass(const rtl::TPropInfo& prop, const rtl::TPersistent* instance) {
  if (prop.Kind != rtl::TPropKind::Collection || !instance || !prop.GetCollection) return nullptr;
  const rtl::TCollection* list = prop.GetCollection(*instance);
  return list ? &list->ItemClass() : nullptr;
}

std::vector<TKnownClass> KnownClasses() {
  std::vector<TKnownClass> known;
  for (const rtl::TClassInfo* cls : rtl::RegisteredClasses()) known.push_back({cls, {}});
  // Item classes found through the collections of what is known so far,
  // theirs included; each class is visited once.
  for (std::size_t i = 0; i < known.size(); ++i) {
    const rtl::TClassInfo& cls = *known[i].Info;
    std::unique_ptr<rtl::TPersistent> instance = MakeInstance(cls);
    for (const rtl::TPropInfo& prop : cls.Properties) {
      const rtl::TClassInfo* item = ItemClass(prop, instance.get());
      if (!item) continue;
      auto same = [item](const TKnownClass& k) { return k.Info == item; };
      if (std::none_of(known.begin(), known.end(), same))
        known.push_back({item, cls.Name + "." + std::string(prop.Name)});
    }
  }
  return known;
}

std::string KindName(const rtl::TPropInfo& prop, const rtl::TPersistent* instance) {
  switch (prop.Kind) {
    case rtl::TPropKind::String:
      return "string";
    case rtl::TPropKind::Integer:
      return "integer";
    case rtl::TPropKind::Double:
      return "double";
    case rtl::TPropKind::Collection:
      if (const rtl::TClassInfo* item = ItemClass(prop, instance))
        return "collection of " + item->Name;
      return "collection";
  }
  return "?";
}

std::string ClassKind(const rtl::TClassInfo& cls) {
  if (cls.IsComponentClass()) return "component class";
  if (cls.InheritsFrom(rtl::TCollectionItem::StaticClass())) return "collection item class";
  if (cls.InheritsFrom(rtl::TCollection::StaticClass())) return "collection class";
  return "class";
}

// Rows of cells laid out in columns two blanks apart, without trailing blanks.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line.append(widths[c] + 2 - row[c].size(), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

std::string BaseName(const rtl::TClassInfo& cls) {
  return cls.Parent ? cls.Parent->Name : "-";
}

}  // namespace

std::string ClassesText() {
  const std::vector<TKnownClass> known = KnownClasses();
  std::vector<std::vector<std::string>> rows = {{"Class", "Base"}};
  if (std::any_of(known.begin(), known.end(), [](const auto& k) { return !k.MadeBy.empty(); }))
    rows.front().push_back("Made by");
  for (const TKnownClass& k : known) {
    std::vector<std::string> row = {k.Info->Name, BaseName(*k.Info)};
    if (!k.MadeBy.empty()) row.push_back("items of " + k.MadeBy + ", not registered");
    rows.push_back(std::move(row));
  }
  return Table(rows);
}

std::optional<std::string> ClassText(std::string_view name) {
  std::vector<TKnownClass> known = KnownClasses();
  auto named = std::find_if(known.begin(), known.end(), [name](const TKnownClass& k) {
    return rtl::SameText(k.Info->Name, name);
  });
  if (named == known.end()) return std::nullopt;
  const rtl::TClassInfo& cls = *named->Info;
  std::unique_ptr<rtl::TPersistent> instance = MakeInstance(cls);

  std::string out = cls.Name + ": " + ClassKind(cls) + ", base " + BaseName(cls);
  if (!named->MadeBy.empty()) out += ", items of " + named->MadeBy + ", not registered";
  out += '\n';
  if (cls.Properties.empty()) return out + "No published properties.\n";
  std::vector<std::vector<std::string>> rows = {{"Property", "Kind", "Default", "Stored"}};
  for (const rtl::TPropInfo& prop : cls.Properties) {
    rows.push_back({std::string(prop.Name), KindName(prop, instance.get()),
                    prop.Default ? std::to_string(*prop.Default) : "-",
                    prop.Stored ? "yes" : "no"});
  }
  out += Table(rows);
  if (cls.IsComponentClass())
    out += "A component also takes Left and Top, integers that are not published.\n";
  return out;
}

}  // namespace objtext
