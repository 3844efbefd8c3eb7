#include <objecttext/rtl/registry.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include <objecttext/rtl/ascii.h>

namespace rtl {
namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<std::string, const TClassInfo*> classes;  // by lower-case name
};

// Built on first use, so that registrations from any static initialiser find it.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  for (const TClassInfo* c = &cls; c; c = c->Parent) {
    if (!r.classes.emplace(AsciiLowerCase(c->Name), c).second) break;
  }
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
