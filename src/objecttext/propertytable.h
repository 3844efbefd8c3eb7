// Finding an entry's property by name while reading: a table per class.
// Internal to the reader.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/classes.h>

namespace objecttext::detail {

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
  const rtl::TPropInfo* Find(std::string_view name) noexcept {
    const std::size_t n = props_.size();
    if (n == 0) return nullptr;
    if (next_ == n) next_ = 0;  // after an object's last property, the next object's first
    if (rtl::SameText(props_[next_]->Name, name)) return props_[next_++];
    for (std::size_t i = 0; i < n; ++i) {
      if (rtl::SameText(props_[i]->Name, name)) {
        next_ = i + 1;
        return props_[i];
      }
    }
    return nullptr;
  }

 private:
  const rtl::TClassInfo* class_;
  std::vector<const rtl::TPropInfo*> props_;
  std::size_t next_ = 0;  // where the next lookup starts
};

}  // namespace objecttext::detail
