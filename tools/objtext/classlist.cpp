/*
 * Describes the classes that an object text can name, as a table of all of them or as a page on
 * one. The set starts from the registered classes and grows by making an instance of each known
 * class and asking its collections and sub-objects what classes they hold. Both entry points build
 * this set anew on each call. Property kinds, defaults and storage rules are turned into words one
 * cell at a time, and a shared layout step then aligns the rows.
 */
#include "classlist.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <vector>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/registry.h>

namespace objtext {

namespace {

// A class a text may meet: registered, or made by a property of one.
struct TKnownClass {
  // Not owned. The address also serves as the identity of the class when duplicates are looked
  // for.
  const rtl::TClassInfo* Info;
  std::string MadeBy;  // "items of TTrack.TrackPoints" and the like; empty when registered
};

// An instance made through the class's virtual constructor, with no owner,
// so that its collections tell their item classes; null for a class that
// cannot be made.
std::unique_ptr<rtl::TPersistent> MakeInstance(const rtl::TClassInfo& cls) {
  // The component constructor is tried first, then the one for collection items.
  if (cls.CreateComponent) return std::unique_ptr<rtl::TPersistent>(cls.CreateComponent(nullptr));
  if (cls.CreateItem) return std::unique_ptr<rtl::TPersistent>(cls.CreateItem(nullptr));
  return nullptr;
}

// The class a property makes objects of: a collection's item class, or a
// sub-object's class.
const rtl::TClassInfo* MadeClass(const rtl::TPropInfo& prop, const rtl::TPersistent* instance) {
  // Without an instance there is nothing to ask, so classes made by a class that cannot be made
  // stay unknown.
  if (!instance) return nullptr;
  if (prop.Kind == rtl::TPropKind::Collection && prop.GetCollection) {
    const rtl::TCollection* list = prop.GetCollection(*instance);
    return list ? &list->ItemClass() : nullptr;
  }
  if (prop.Kind == rtl::TPropKind::Object && prop.GetObject) {
    const rtl::TPersistent* object = prop.GetObject(*instance);
    // The class comes from the object that is there at run time, so a property that holds no
    // object names no class.
    return object ? &object->ClassType() : nullptr;
  }
  return nullptr;
}

// A worklist: the loop goes by index over a vector that grows as it runs, and ends when no visited
// class makes a new one. Registered classes come first, so one that a property also makes keeps
// its empty MadeBy.
std::vector<TKnownClass> KnownClasses() {
  std::vector<TKnownClass> known;
  for (const rtl::TClassInfo* cls : rtl::RegisteredClasses()) known.push_back({cls, {}});
  // Classes made by the collections and sub-objects of what is known so far,
  // theirs included; each class is visited once.
  for (std::size_t i = 0; i < known.size(); ++i) {
    // Refers to the class info and not to the vector's element, so it stays valid when push_back
    // below moves the elements.
    const rtl::TClassInfo& cls = *known[i].Info;
    std::unique_ptr<rtl::TPersistent> instance = MakeInstance(cls);
    for (const rtl::TPropInfo& prop : cls.Properties) {
      const rtl::TClassInfo* made = MadeClass(prop, instance.get());
      if (!made) continue;
      auto same = [made](const TKnownClass& k) { return k.Info == made; };
      // Only the first property found to make a class is named; the check also ends the loop when
      // classes make each other.
      if (std::none_of(known.begin(), known.end(), same)) {
        const char* how = prop.Kind == rtl::TPropKind::Collection ? "items of " : "object of ";
        known.push_back({made, how + cls.Name + "." + std::string(prop.Name)});
      }
    }
  }
  return known;
}

// Enumeration names, those of the bits of only: "Circle, Square".
std::string NameList(const rtl::TEnumInfo* names, std::uint64_t only = ~std::uint64_t{0}) {
  std::string list;
  if (!names) return list;
  // Stops at 64 because shifting a 64-bit mask by 64 or more is undefined; names beyond that are
  // left out.
  for (std::size_t i = 0; i < names->Names.size() && i < 64; ++i) {
    if (!((only >> i) & 1)) continue;
    if (!list.empty()) list += ", ";
    list += names->Names[i];
  }
  return list;
}

std::string KindName(const rtl::TPropInfo& prop, const rtl::TPersistent* instance) {
  switch (prop.Kind) {
    case rtl::TPropKind::String:
      return "string";
    case rtl::TPropKind::WideString:
      return "wide string";
    case rtl::TPropKind::Integer:
      return "integer";
    case rtl::TPropKind::Int64:
      return "64-bit integer";
    case rtl::TPropKind::Double:
      return "double";
    case rtl::TPropKind::Single:
      return "single";
    case rtl::TPropKind::Boolean:
      return "boolean";
    case rtl::TPropKind::Enumeration:
      return "enumeration (" + NameList(prop.Enum) + ")";
    case rtl::TPropKind::Set:
      return "set of (" + NameList(prop.Enum) + ")";
    case rtl::TPropKind::Binary:
      return "binary";
    case rtl::TPropKind::Collection:
      // Falls back to the bare word when there is no instance or the property gives no list.
      if (const rtl::TClassInfo* item = MadeClass(prop, instance))
        return "collection of " + item->Name;
      return "collection";
    case rtl::TPropKind::Object:
      if (const rtl::TClassInfo* object = MadeClass(prop, instance))
        return "object " + object->Name;
      return "object";
  }
  // Reached only by a kind that is none of the cases above.
  return "?";
}

// The declared default as a text would write it; "-" when none is declared.
std::string DefaultText(const rtl::TPropInfo& prop) {
  // The string default is looked at first, then the floating one, then the integer, whose meaning
  // depends on the kind.
  if (prop.StringDefault) {
    std::string quoted = "'";
    // A quote inside the text is doubled, so it's becomes 'it''s'.
    for (char c : *prop.StringDefault) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
  }
  if (prop.FloatDefault) {
    char digits[32];
    // Gives the shortest digits that read back as the same value. No terminating null is written,
    // so the returned end sets the length.
    auto end = std::to_chars(digits, digits + sizeof digits, *prop.FloatDefault).ptr;
    return std::string(digits, end);
  }
  if (!prop.Default) return "-";
  const std::int64_t value = *prop.Default;
  switch (prop.Kind) {
    case rtl::TPropKind::Boolean:
      return value ? "True" : "False";
    case rtl::TPropKind::Enumeration:
      // A value outside the names is not an error; it is shown as a plain number at the end.
      if (prop.Enum && value >= 0 && static_cast<std::size_t>(value) < prop.Enum->Names.size())
        return std::string(prop.Enum->Names[static_cast<std::size_t>(value)]);
      break;
    case rtl::TPropKind::Set:
      // A set's default is a bit mask: 0 gives "[]", and 3 gives the first two names.
      return "[" + NameList(prop.Enum, static_cast<std::uint64_t>(value)) + "]";
    default:
      break;
  }
  return std::to_string(value);
}

std::string StoredText(const rtl::TPropInfo& prop) {
  // A property that is not stored answers "no" even if it also has a condition.
  if (!prop.Stored) return "no";
  return prop.StoredWhen ? "when its object says" : "yes";
}

std::string ClassKind(const rtl::TClassInfo& cls) {
  // The first test that holds decides, so the plain "class" is left for what is none of the three.
  if (cls.IsComponentClass()) return "component class";
  if (cls.InheritsFrom(rtl::TCollectionItem::StaticClass())) return "collection item class";
  if (cls.InheritsFrom(rtl::TCollection::StaticClass())) return "collection class";
  return "class";
}

// Rows of cells laid out in columns two blanks apart, without trailing blanks.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length; a column exists as soon as one row reaches it.
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // In a column 5 wide, a cell of 3 gets 4 blanks: 2 to fill it and 2 between columns. The
      // last cell of a row gets none.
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
  // The third column appears only if some class was found through a property. Rows of registered
  // classes keep two cells even then.
  if (std::any_of(known.begin(), known.end(), [](const auto& k) { return !k.MadeBy.empty(); }))
    rows.front().push_back("Made by");
  for (const TKnownClass& k : known) {
    std::vector<std::string> row = {k.Info->Name, BaseName(*k.Info)};
    if (!k.MadeBy.empty()) row.push_back(k.MadeBy + ", not registered");
    rows.push_back(std::move(row));
  }
  return Table(rows);
}

std::optional<std::string> ClassText(std::string_view name) {
  std::vector<TKnownClass> known = KnownClasses();
  // Searches made classes as well as registered ones; with no match the caller gets nullopt
  // instead of a text.
  auto named = std::find_if(known.begin(), known.end(), [name](const TKnownClass& k) {
    return rtl::SameText(k.Info->Name, name);
  });
  if (named == known.end()) return std::nullopt;
  const rtl::TClassInfo& cls = *named->Info;
  // Made again because the one used while collecting classes is gone; KindName needs it to name
  // item and object classes.
  std::unique_ptr<rtl::TPersistent> instance = MakeInstance(cls);

  std::string out = cls.Name + ": " + ClassKind(cls) + ", base " + BaseName(cls);
  if (!named->MadeBy.empty()) out += ", " + named->MadeBy + ", not registered";
  out += '\n';
  if (cls.Properties.empty()) return out + "No published properties.\n";
  std::vector<std::vector<std::string>> rows = {{"Property", "Kind", "Default", "Stored"}};
  for (const rtl::TPropInfo& prop : cls.Properties) {
    rows.push_back({std::string(prop.Name), KindName(prop, instance.get()), DefaultText(prop),
                    StoredText(prop)});
  }
  out += Table(rows);
  if (cls.IsComponentClass())
    out += "A component also takes Left and Top, integers that are not published.\n";
  return out;
}

}  // namespace objtext
