#include <objecttext/rtl/registry.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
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
    for (const TPropInfo& p : cls.Properties)
      if (!names.insert(AsciiLowerCase(p.Name)).second)
        Refuse(msg::PropertyTwice, {cls.Name, p.Name});
  }

  void CheckObject(const TClassInfo& cls, const TPersistent& object) {
    if (&object.ClassType() != &cls) Refuse(msg::ClassTypeDiffers, {cls.Name, object.ClassName()});
    for (const TPropInfo& p : cls.Properties) {
      // What is never written loses nothing by its default.
      if (p.Stored && HoldsDefault(p, object) == false)
        Refuse(msg::DefaultDiffers, {cls.Name, p.Name});
      if (p.Kind == TPropKind::Collection && p.GetCollection) {
        if (const TCollection* list = p.GetCollection(object)) Visit(list->ItemClass(), nullptr);
      } else if (p.Kind == TPropKind::Object && p.GetObject) {
        if (const TPersistent* sub = p.GetObject(object)) Visit(sub->ClassType(), sub);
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
  }
  for (auto& [key, c] : added) r.classes.emplace(std::move(key), c);
}

void UnRegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  auto it = r.classes.find(AsciiLowerCase(cls.Name));
  if (it != r.classes.end() && it->second == &cls) r.classes.erase(it);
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
    byName.assign(r.classes.begin(), r.classes.end());
  }
  std::sort(byName.begin(), byName.end());
  std::vector<const TClassInfo*> classes;
  classes.reserve(byName.size());
  for (const auto& entry : byName) classes.push_back(entry.second);
  return classes;
}

std::mutex& NamingLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace rtl
