// Finding an entry's property by name while reading: a table per class.
// Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/classes.h>

namespace objecttext::detail {

// Whether a and b, of the same size n, hold the same bytes: for n up to 16
// two loads of each cover every byte (overlapping when n is not a power of
// two), with no loop and no byte read outside either.
inline bool SameBytes(const char* a, const char* b, std::size_t n) noexcept {
  auto load4 = [](const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  auto load8 = [](const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  if (n >= 8 && n <= 16) return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
  if (n >= 4 && n < 8) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  if (n > 0 && n < 4) return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
  return std::memcmp(a, b, n) == 0;
}

// SameText, settled without a loop when the case is the same too, as it
// mostly is. Always inline: called once per entry, the call would cost more
// than the compare.
[[gnu::always_inline]] inline bool SameName(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  return SameBytes(a.data(), b.data(), a.size()) || rtl::SameText(a, b);
}

// The published properties of one class, for finding an entry's property by
// name. Texts list an object's properties in the order its class declares
// them, so the one after the last found is tried first, and the whole list
// only when that is not it. Only the first property of each name is in the
// table, so that a hit is always the property FindProperty gives.
class TPropertyTable {
 public:
  explicit TPropertyTable(const rtl::TClassInfo& cls) : class_(&cls) {
    for (const rtl::TPropInfo& p : cls.Properties)
      if (cls.FindProperty(p.Name) == &p) props_.push_back(&p);
  }

  const rtl::TClassInfo* Class() const noexcept { return class_; }

  // The property of that name, or null; a path with dots never is one.
  [[gnu::always_inline]] const rtl::TPropInfo* Find(std::string_view name) noexcept {
    // next_ is below the count, unless the class has no property at all.
    if (next_ < props_.size() && SameName(props_[next_]->Name, name)) return Found(next_);
    return Search(name);
  }

 private:
  // The one at i found: the next lookup starts after it, and after an
  // object's last property at the next object's first.
  const rtl::TPropInfo* Found(std::size_t i) noexcept {
    next_ = i + 1 == props_.size() ? 0 : i + 1;
    return props_[i];
  }

  // Find for a name that is not the expected one: the whole list.
  [[gnu::noinline]] const rtl::TPropInfo* Search(std::string_view name) noexcept {
    for (std::size_t i = 0; i < props_.size(); ++i)
      if (SameName(props_[i]->Name, name)) return Found(i);
    return nullptr;
  }

  const rtl::TClassInfo* class_;
  std::vector<const rtl::TPropInfo*> props_;
  std::size_t next_ = 0;  // where the next lookup starts
};

}  // namespace objecttext::detail
