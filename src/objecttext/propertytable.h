// Finding an entry's property by name while reading: a table per class.
// Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/classes.h>

#include "objecttext/bytes.h"

namespace objecttext::detail {

// Whether a and b, of the same size n, hold the same bytes: without a loop
// for n up to 16.
inline bool SameBytes(const char* a, const char* b, std::size_t n) noexcept {
  return n <= 16 ? SameShort(a, b, n) : std::memcmp(a, b, n) == 0;
}

// SameText, settled without a loop when the case is the same too, as it
// mostly is. Always inline: called once per entry, the call would cost more
// than the compare.
inline bool SameName(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  return SameBytes(a.data(), b.data(), a.size()) || rtl::SameText(a, b);
}

// The bytes of a name of n bytes, n from 1 to 16, in two words, so that two
// names of the same size hold the same bytes exactly when their keys are
// equal: loads that cover every byte (overlapping when n is no power of two)
// and no byte outside. 4 to 7 bytes go in one word, 1 to 3 as the first,
// middle and last byte; the second word is then 0.
struct TNameKey {
  std::uint64_t Head = 0;
  std::uint64_t Tail = 0;
};

// Whether the key covers names of n bytes.
constexpr bool HasKey(std::size_t n) noexcept {
  return n - 1 < 16;  // unsigned: n = 0 wraps around
}

// The key of the n bytes at p, n from 1 to 16.
inline TNameKey KeyOf(const char* p, std::size_t n) noexcept {
  if (n >= 8) return {LoadWord<std::uint64_t>(p), LoadWord<std::uint64_t>(p + n - 8)};
  if (n >= 4) {
    const auto ends = LoadEnds<std::uint32_t>(p, n);
    return {ends.First | std::uint64_t{ends.Last} << 32, 0};
  }
  return {LoadFew(p, n), 0};
}

// Whether the n bytes at p have that key: KeyOf(p, n) == k, with the second
// word compared only where it holds bytes.
inline bool HaveKey(const char* p, std::size_t n, const TNameKey& k) noexcept {
  if (n >= 8)
    return LoadWord<std::uint64_t>(p) == k.Head && LoadWord<std::uint64_t>(p + n - 8) == k.Tail;
  if (n >= 4) {
    const auto ends = LoadEnds<std::uint32_t>(p, n);
    return (ends.First | std::uint64_t{ends.Last} << 32) == k.Head;
  }
  return LoadFew(p, n) == k.Head;
}

// A property found by its name.
struct TFound {
  const rtl::TPropInfo* Prop = nullptr;
  explicit operator bool() const noexcept { return Prop != nullptr; }
};

// The published properties of one class, for finding an entry's property by
// name. Texts list an object's properties in the order its class declares
// them, so the one after the last found is tried first, and the whole list
// only when that is not it. Only the first property of each name is in the
// table, so that a hit is always the property FindProperty gives.
class TPropertyTable {
 public:
  explicit TPropertyTable(const rtl::TClassInfo& cls) : class_(&cls) {
    for (const rtl::TPropInfo& p : cls.Properties) {
      if (cls.FindProperty(p.Name) != &p) continue;
      TEntry e;
      e.Prop = &p;
      if (HasKey(p.Name.size())) {
        e.KeySize = p.Name.size();
        e.Key = KeyOf(p.Name.data(), e.KeySize);
      }
      entries_.push_back(e);
    }
    count_ = entries_.size();
    // A class without properties gets one entry that matches no name, so
    // that the expected one is always there to look at.
    if (count_ == 0) entries_.push_back(TEntry{});
    // Each entry's next, the last's being the first. The entries stay put
    // from here on, and the table is never copied or moved.
    for (std::size_t i = 0; i < count_; ++i)
      entries_[i].Next = &entries_[i + 1 == count_ ? 0 : i + 1];
    next_ = entries_.data();
  }
  TPropertyTable(const TPropertyTable&) = delete;
  TPropertyTable& operator=(const TPropertyTable&) = delete;

  const rtl::TClassInfo* Class() const noexcept { return class_; }

  // The property of that name, or null; a path with dots never is one.
  TFound Find(std::string_view name) noexcept {
    // The expected one: the same size and, mostly, the same bytes, compared
    // with the key kept in the entry, so no name is looked up through its
    // property. A name in another case is left to Search, whose first
    // match is this same entry, as no two entries have names equal in any case.
    const TEntry& e = *next_;
    if (name.size() == e.KeySize && HaveKey(name.data(), e.KeySize, e.Key)) {
      next_ = e.Next;
      return {e.Prop};
    }
    return Search(name);
  }

 private:
  struct TEntry {
    TNameKey Key;
    // The name's size when the key holds its bytes; else a size no name
    // has, so that the expected entry's test fails and Search compares names.
    std::size_t KeySize = static_cast<std::size_t>(-1);
    const rtl::TPropInfo* Prop = nullptr;
    const TEntry* Next = nullptr;  // the one expected after this one
  };

  // Find for a name that is not the expected one, or not in the same case,
  // or without a key: the whole list.
  [[gnu::noinline]] TFound Search(std::string_view name) noexcept {
    for (std::size_t i = 0; i < count_; ++i) {
      const TEntry& e = entries_[i];
      if (SameName(e.Prop->Name, name)) {
        next_ = e.Next;
        return {e.Prop};
      }
    }
    return {};
  }

  const rtl::TClassInfo* class_;
  std::vector<TEntry> entries_;
  std::size_t count_ = 0;         // entries_ less the stand-in of an empty class
  const TEntry* next_ = nullptr;  // the entry tried first
};

}  // namespace objecttext::detail
