#include <objecttext/rtl/registry.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

namespace rtl {
namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<std::string, const TClassInfo*> classes;  // by lower-case name
  // Classes whose declarations have passed the checks of a registration.
  std::mutex checkedLock;
  std::unordered_set<const TClassInfo*> checked;
};

// Built on first use, so that registrations from any static initialiser find it.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

template <std::size_t N>
[[noreturn]] void Refuse(std::type_identity_t<TFormatString<N>> message,
                         const FormatArg (&args)[N]) {
  throw ERegistrationError(Format<N>(message, args));
}

// Whether the property holds its default, the value that writing leaves out:
// the declared one, or for strings, floats and binary values without one the
// empty or zero value. None for a property written whatever it holds.
std::optional<bool> HoldsDefault(const TPropInfo& p, const TPersistent& o) {
  switch (p.Kind) {
    case TPropKind::Integer:
      if (p.Default && p.GetInteger) return p.GetInteger(o) == *p.Default;
      break;
    case TPropKind::Int64:
      if (p.Default && p.GetInt64) return p.GetInt64(o) == *p.Default;
      break;
    case TPropKind::Boolean:
      if (p.Default && p.GetBoolean) return std::int64_t{p.GetBoolean(o)} == *p.Default;
      break;
    case TPropKind::Enumeration:
    case TPropKind::Set:
      if (p.Default && p.GetOrdinal) return p.GetOrdinal(o) == *p.Default;
      break;
    case TPropKind::Double:
      if (p.GetDouble) return p.GetDouble(o) == p.FloatDefault.value_or(0);
      break;
    case TPropKind::Single:
      if (p.GetSingle) return static_cast<double>(p.GetSingle(o)) == p.FloatDefault.value_or(0);
      break;
    case TPropKind::String:
    case TPropKind::WideString:
      if (p.GetString) {
        std::string scratch;
        const std::string& v = p.GetString(o, scratch);
        return p.StringDefault ? v == *p.StringDefault : v.empty();
      }
      break;
    case TPropKind::Binary:
      if (p.GetBinary) {
        std::vector<std::byte> scratch;
        return p.GetBinary(o, scratch).empty();
      }
      break;
    case TPropKind::Collection:
    case TPropKind::Object:
      break;
  }
  return std::nullopt;
}

constexpr std::int64_t kMaxName = static_cast<std::int64_t>(kMaxNameLength);

// The words that end a block's entries or begin an item: a property of that
// name would be read as the word.
bool IsGrammarWord(std::string_view name) {
  for (std::string_view word : {"object", "inherited", "inline", "end", "item"})
    if (SameText(name, word)) return true;
  return false;
}

// The identifiers that are values of their own, never an identifier value.
bool IsValueWord(std::string_view name) {
  for (std::string_view word : {"false", "true", "nil", "null"})
    if (SameText(name, word)) return true;
  return false;
}

// A property's name or a former one: the text must carry it as this property's.
void CheckPropertyName(const TClassInfo& cls, std::string_view name) {
  if (name.empty()) Refuse(msg::PropertyWithoutName, {cls.Name});
  if (!IsValidIdent(name)) Refuse(msg::PropertyNameNoIdentifier, {cls.Name, name});
  if (name.size() > kMaxNameLength) Refuse(msg::PropertyNameTooLong, {cls.Name, name, kMaxName});
  if (IsGrammarWord(name)) Refuse(msg::PropertyNameReserved, {cls.Name, name});
  // The text carries a component's design position under these names.
  if (cls.IsComponentClass() && (SameText(name, "Left") || SameText(name, "Top")))
    Refuse(msg::PropertyNameDesignPosition, {cls.Name, name});
}

// A class's former names, read as its name: each an identifier, none the
// class's name or another former name of it.
void CheckFormerClassNames(const TClassInfo& cls) {
  std::unordered_set<std::string> names{AsciiLowerCase(cls.Name)};
  for (const std::string& former : cls.FormerNames) {
    if (!IsValidIdent(former) || former.size() > kMaxNameLength)
      Refuse(msg::FormerClassNameNoIdentifier, {cls.Name, former});
    if (!names.insert(AsciiLowerCase(former)).second)
      Refuse(msg::FormerClassNameTwice, {cls.Name, former});
  }
}

// An enumeration is written and a set's elements are read by these names.
void CheckValueNames(const TClassInfo& cls, const TPropInfo& p) {
  std::unordered_set<std::string> names;
  for (std::string_view name : p.Enum->Names) {
    if (!IsValidIdent(name)) Refuse(msg::ValueNameNoIdentifier, {cls.Name, p.Name, name});
    if (name.size() > kMaxNameLength) Refuse(msg::ValueNameTooLong, {cls.Name, p.Name, kMaxName});
    // Inside a set such a word is taken as its name; alone it is a value of its own.
    if (p.Kind == TPropKind::Enumeration && IsValueWord(name))
      Refuse(msg::ValueNameReserved, {cls.Name, p.Name, name});
    // Reading finds a name without regard to case: the second would never come back.
    if (!names.insert(AsciiLowerCase(name)).second)
      Refuse(msg::ValueNameTwice, {cls.Name, p.Name, name});
  }
}

// A sub-object's properties are written under the path of names that leads
// to them (Label.Text), which the text carries whole up to kMaxNameLength.
void CheckPaths(const TClassInfo& cls, const TPersistent& sub, const std::string& path) {
  for (const TPropInfo& p : sub.ClassType().Properties) {
    std::string inner = path + "." + std::string(p.Name);
    if (inner.size() > kMaxNameLength)
      Refuse(msg::PropertyPathTooLong, {cls.Name, inner, kMaxName});
    if (p.Kind == TPropKind::Object && p.GetObject)
      if (const TPersistent* deeper = p.GetObject(sub)) CheckPaths(cls, *deeper, inner);
  }
}

// The checks of one registration, each class once: a new object of the class
// (or the sub-object that stands for one) must report its own class and hold
// the default of every stored property, since a default is left out of the
// text and reading starts from a new object.
class DeclarationCheck {
 public:
  explicit DeclarationCheck(Registry& r) : r_(r) {}

  void Run(const TClassInfo& cls) {
    Visit(cls, nullptr);
    std::lock_guard guard(r_.checkedLock);
    r_.checked.insert(seen_.begin(), seen_.end());
  }

 private:
  void Visit(const TClassInfo& cls, const TPersistent* existing) {
    {
      std::lock_guard guard(r_.checkedLock);
      if (r_.checked.count(&cls)) return;
    }
    if (!seen_.insert(&cls).second) return;
    CheckNames(cls);
    std::unique_ptr<TPersistent> made;
    if (!existing && cls.IsComponentClass() && cls.CreateComponent)
      made.reset(cls.CreateComponent(nullptr));
    else if (!existing && cls.CreateItem)
      made.reset(cls.CreateItem(nullptr));
    if (const TPersistent* object = existing ? existing : made.get()) CheckObject(cls, *object);
    if (cls.Parent) Visit(*cls.Parent, nullptr);
  }

  static void CheckNames(const TClassInfo& cls) {
    std::unordered_set<std::string> names;
    for (const TPropInfo& p : cls.Properties) {
      CheckPropertyName(cls, p.Name);
      if (!names.insert(AsciiLowerCase(p.Name)).second)
        Refuse(msg::PropertyTwice, {cls.Name, p.Name});
      if (p.Enum && (p.Kind == TPropKind::Enumeration || p.Kind == TPropKind::Set))
        CheckValueNames(cls, p);
    }
    // After every current name, so that a former name clashes with any of them.
    for (const TPropInfo& p : cls.Properties) {
      for (std::string_view alias : p.Aliases) {
        CheckPropertyName(cls, alias);
        if (!names.insert(AsciiLowerCase(alias)).second)
          Refuse(msg::PropertyAliasTaken, {cls.Name, p.Name, alias});
      }
    }
    CheckFormerClassNames(cls);
  }

  void CheckObject(const TClassInfo& cls, const TPersistent& object) {
    if (&object.ClassType() != &cls) Refuse(msg::ClassTypeDiffers, {cls.Name, object.ClassName()});
    for (const TPropInfo& p : cls.Properties) {
      // What is never written loses nothing by its default.
      if (p.Stored && HoldsDefault(p, object) == false)
        Refuse(msg::DefaultDiffers, {cls.Name, p.Name});
      if (p.Kind == TPropKind::Collection && p.GetCollection) {
        if (const TCollection* list = p.GetCollection(object)) {
          // Reading adds items through the item class's constructor.
          if (!list->ItemClass().CreateItem)
            Refuse(msg::ItemClassWithoutConstructor, {cls.Name, p.Name, list->ItemClass().Name});
          Visit(list->ItemClass(), nullptr);
        }
      } else if (p.Kind == TPropKind::Object && p.GetObject) {
        if (const TPersistent* sub = p.GetObject(object)) {
          // Held through a base: the compiler saw the base's declaration only.
          const TClassInfo& subClass = sub->ClassType();
          if (subClass.Type && typeid(*sub) != *subClass.Type)
            Refuse(msg::SubObjectUndeclared, {cls.Name, p.Name});
          CheckPaths(cls, *sub, std::string(p.Name));
          Visit(subClass, sub);
        }
      }
    }
  }

  Registry& r_;
  std::unordered_set<const TClassInfo*> seen_;
};

}  // namespace

void RegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  if (cls.IsComponentClass() && !cls.CreateComponent) Refuse(msg::NoVirtualConstructor, {cls.Name});
  // Outside the registry's lock: the checks run constructors, which may register.
  DeclarationCheck(r).Run(cls);
  std::lock_guard guard(r.lock);
  // Every name is checked before any is taken, so a refusal changes nothing.
  std::vector<std::pair<std::string, const TClassInfo*>> added;
  for (const TClassInfo* c = &cls; c; c = c->Parent) {
    std::string key = AsciiLowerCase(c->Name);
    auto it = r.classes.find(key);
    if (it != r.classes.end()) {
      if (it->second != c) Refuse(msg::ClassNameTaken, {c->Name});
      break;
    }
    added.emplace_back(std::move(key), c);
    // A former name is looked up like the name, so no other class may hold it.
    for (const std::string& former : c->FormerNames) {
      auto held = r.classes.find(AsciiLowerCase(former));
      if (held != r.classes.end() && held->second != c) Refuse(msg::ClassNameTaken, {former});
      for (const auto& [name, other] : added)
        if (other != c && name == AsciiLowerCase(former)) Refuse(msg::ClassNameTaken, {former});
      added.emplace_back(AsciiLowerCase(former), c);
    }
  }
  for (auto& [key, c] : added) r.classes.emplace(std::move(key), c);
}

void UnRegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.classes.find(AsciiLowerCase(cls.Name));
  if (it == r.classes.end() || it->second != &cls) return;
  r.classes.erase(it);
  for (const std::string& former : cls.FormerNames) {
    auto held = r.classes.find(AsciiLowerCase(former));
    if (held != r.classes.end() && held->second == &cls) r.classes.erase(held);
  }
}

const TClassInfo* GetClass(std::string_view name) {
  Registry& r = TheRegistry();
  std::string key = AsciiLowerCase(name);
  std::lock_guard guard(r.lock);
  auto it = r.classes.find(key);
  return it == r.classes.end() ? nullptr : it->second;
}

std::vector<const TClassInfo*> RegisteredClasses() {
  Registry& r = TheRegistry();
  std::vector<std::pair<std::string, const TClassInfo*>> byName;
  {
    std::lock_guard guard(r.lock);
    // Each class once, under its current name.
    for (const auto& [key, cls] : r.classes)
      if (key == AsciiLowerCase(cls->Name)) byName.emplace_back(key, cls);
  }
  std::sort(byName.begin(), byName.end());
  std::vector<const TClassInfo*> classes;
  classes.reserve(byName.size());
  for (const auto& entry : byName) classes.push_back(entry.second);
  return classes;
}

std::recursive_mutex& NamingLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace rtl
