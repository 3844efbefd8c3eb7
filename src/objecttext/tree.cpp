#include <objecttext/tree.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <variant>

#include <objecttext/rtl/codepage.h>

#include "objecttext/bytes.h"
#include "objecttext/treedepth.h"

#include "rtl/prefetch.h"

namespace objecttext {

namespace {

// A long string's unit count is stored after its pointer.
constexpr std::size_t kCountOffset = sizeof(void*);

// A tree holds one value per entry, so a value is kept small: a number, or a
// pointer to what it owns (a long string's units with their count after the
// pointer, a name, a vector), or a short string's units, all in bytes_, which
// are copied in and out so that each kind's data needs no object of its own
// type living there; form_ tells a string's count of units held in the value,
// or kLong for units on the heap, and kWide for two bytes per unit, and marks
// a number written in its exact form (kExact).
#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(TObjectTextValue) == 24, "a tree holds one value per entry: keep it small");
#endif

// The bytes of word from 0x80 to 0x9F, marked in their top bit (a byte above
// a marked one may be marked too, so only whether any is marked counts): the
// code page and Latin-1 agree on every other byte. Such a byte is one whose
// top three bits are 100, so it is zero in x below, and (x - 1) & ~x & 0x80
// in every byte is nonzero exactly when some byte of x is zero.
constexpr std::uint64_t RemappedBytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  const std::uint64_t x = (word & (0xE0 * kOnes)) ^ (0x80 * kOnes);
  return (x - kOnes) & ~x & (0x80 * kOnes);
}
static_assert(RemappedBytes(0x4141'8041'9F41'4141) != 0 &&
              RemappedBytes(0x4141'7F41'A041'4141) == 0);

bool IsRemapped(unsigned char c) noexcept {
  return (c & 0xE0) == 0x80;
}

// Whether ansi holds a byte from 0x80 to 0x9F, eight bytes at a time, since
// most strings have none.
bool HasRemappedByte(std::string_view ansi) {
  const char* p = ansi.data();
  const std::size_t n = ansi.size();
  if (n < 4) {
    for (std::size_t i = 0; i < n; ++i)
      if (IsRemapped(static_cast<unsigned char>(p[i]))) return true;
    return false;
  }
  if (n < 8) {
    const auto ends = detail::LoadEnds<std::uint32_t>(p, n);
    return RemappedBytes(ends.First | std::uint64_t{ends.Last} << 32) != 0;
  }
  for (std::size_t i = 0; i + 8 <= n; i += 8)
    if (RemappedBytes(detail::LoadWord<std::uint64_t>(p + i)) != 0) return true;
  // the last eight, overlapping those read
  return RemappedBytes(detail::LoadWord<std::uint64_t>(p + n - 8)) != 0;
}

// Copies n bytes, n at most 24, as detail::CopyShort does, and tells whether
// any of them is from 0x80 to 0x9F, as HasRemappedByte does, from the same
// loads: most strings of a tree are short and have none, and for them the
// copy and the look are one step.
bool CopyShortNarrow(unsigned char* to, const char* from, std::size_t n) noexcept {
  assert(n <= 24);
  using detail::LoadWord;
  using detail::StoreWord;
  if (n >= 16) {  // up to 24: the first sixteen and the last eight
    const auto a = LoadWord<std::uint64_t>(from), b = LoadWord<std::uint64_t>(from + 8),
               d = LoadWord<std::uint64_t>(from + n - 8);
    StoreWord(to, a);
    StoreWord(to + 8, b);
    StoreWord(to + n - 8, d);
    return (RemappedBytes(a) | RemappedBytes(b) | RemappedBytes(d)) != 0;
  }
  if (n >= 8) {
    const auto ends = detail::LoadEnds<std::uint64_t>(from, n);
    detail::StoreEnds(to, n, ends);
    return (RemappedBytes(ends.First) | RemappedBytes(ends.Last)) != 0;
  }
  if (n >= 4) {
    const auto ends = detail::LoadEnds<std::uint32_t>(from, n);
    detail::StoreEnds(to, n, ends);
    return RemappedBytes(ends.First | std::uint64_t{ends.Last} << 32) != 0;
  }
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    to[i] = static_cast<unsigned char>(from[i]);
    any |= IsRemapped(static_cast<unsigned char>(from[i]));
  }
  return any;
}

// Frees a collection value's items in order, each item's entries with it.
// A large tree's entries are out of the cache by the time it goes, and each
// item's entries wait on memory; so the entries of the item a few places
// ahead are asked for in advance.
void FreeItems(std::vector<TObjectTextItem>* items) noexcept {
  constexpr std::size_t kAhead = 4, kLines = 4;
  const std::size_t n = items->size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) rtl::detail::PrefetchLines((*items)[i + kAhead].Properties.data(), kLines);
    std::vector<TObjectTextProperty>().swap((*items)[i].Properties);
  }
  delete items;
}

// Lists and collection values nested this deep in the one being freed are
// freed by recursion, the quick way; deeper ones, which only code builds,
// without (FreeNested).
constexpr int kFreedByRecursion = 64;
thread_local int freeDepth = 0;

}  // namespace

TObjectTextValue::TObjectTextValue(const TObjectTextValue& other)
    : form_(other.form_), kind_(other.kind_) {
  std::memcpy(bytes_, other.bytes_, kInlineBytes);
  if (!other.OwnsHeap()) return;
  // Made before the pointer is stored: should making it throw, this value
  // owns nothing yet.
  kind_ = TValueKind::Nil;
  void* copy = nullptr;
  switch (other.kind_) {
    case TValueKind::String: {
      const std::size_t bytes = other.Load<std::size_t>(kCountOffset) * ((form_ & kWide) ? 2 : 1);
      auto* units = new unsigned char[bytes];
      std::memcpy(units, other.Heap<unsigned char>(), bytes);
      copy = units;
      break;
    }
    case TValueKind::Ident:
      copy = new std::string(other.Name());
      break;
    case TValueKind::Set:
      copy = new std::vector<std::string>(other.Names());
      break;
    case TValueKind::List:
      copy = new std::vector<TObjectTextValue>(other.Values());
      break;
    case TValueKind::Binary:
      copy = new std::vector<std::uint8_t>(other.Bytes());
      break;
    case TValueKind::Collection:
      copy = new std::vector<TObjectTextItem>(other.Items());
      break;
    default:
      break;
  }
  Store(copy);
  kind_ = other.kind_;
}

TObjectTextValue& TObjectTextValue::operator=(const TObjectTextValue& other) {
  if (this != &other) {
    TObjectTextValue copy(other);  // should it throw, this value stays as it was
    *this = std::move(copy);
  }
  return *this;
}

void TObjectTextValue::FreeHeld() noexcept {
  switch (kind_) {
    case TValueKind::String:
      delete[] Heap<unsigned char>();
      break;
    case TValueKind::Ident:
      delete Heap<std::string>();
      break;
    case TValueKind::Set:
      delete Heap<std::vector<std::string>>();
      break;
    case TValueKind::Binary:
      delete Heap<std::vector<std::uint8_t>>();
      break;
    case TValueKind::List:
    case TValueKind::Collection:
      if (freeDepth >= kFreedByRecursion) {
        FreeNested();
        break;
      }
      ++freeDepth;
      if (kind_ == TValueKind::List)
        delete Heap<std::vector<TObjectTextValue>>();
      else
        FreeItems(Heap<std::vector<TObjectTextItem>>());
      --freeDepth;
      break;
    default:
      break;
  }
  kind_ = TValueKind::Nil;
}

// The last value that holder (a list or a collection value) holds that
// nests values in turn, everything after it freed; null once nothing is left
// in holder but its empty vector.
TObjectTextValue* TObjectTextValue::LastNested(TObjectTextValue& holder) noexcept {
  if (holder.kind_ == TValueKind::List) {
    auto& values = *holder.Heap<std::vector<TObjectTextValue>>();
    for (; !values.empty(); values.pop_back())
      if (Nests(values.back())) return &values.back();
    return nullptr;
  }
  auto& items = *holder.Heap<std::vector<TObjectTextItem>>();
  for (; !items.empty(); items.pop_back()) {
    auto& entries = items.back().Properties;
    for (; !entries.empty(); entries.pop_back())
      if (Nests(entries.back().Value)) return &entries.back().Value;
  }
  return nullptr;
}

// Frees a list or a collection value without recursion, so that values
// nested deeper than the stack allows, as code may build them, go too. The
// values being emptied, from their ends, form a chain: the one taken out of
// its holder leaves in its place the chain of holders above, and goes on
// once that holder's turn comes again.
void TObjectTextValue::FreeNested() noexcept {
  TObjectTextValue level;  // being emptied
  level.Take(*this);
  TObjectTextValue up;  // its holder, or nil for the value this began with
  for (;;) {
    if (TObjectTextValue* inner = LastNested(level)) {
      TObjectTextValue below;
      below.Take(*inner);
      inner->Take(up);
      up.Take(level);
      level.Take(below);
      continue;
    }
    if (level.kind_ == TValueKind::List)
      delete level.Heap<std::vector<TObjectTextValue>>();
    else
      delete level.Heap<std::vector<TObjectTextItem>>();
    level.kind_ = TValueKind::Nil;
    if (up.kind_ == TValueKind::Nil) return;
    // The holder's last value is the one taken out of it, and keeps the chain.
    level.Take(up);
    TObjectTextValue& place =
        level.kind_ == TValueKind::List
            ? level.Heap<std::vector<TObjectTextValue>>()->back()
            : level.Heap<std::vector<TObjectTextItem>>()->back().Properties.back().Value;
    up.Take(place);
  }
}

// Child blocks of any depth go without recursion, as values do: the level
// being emptied, from its end, and the chain of levels above it, each kept
// in the children of its last node while the level below it goes.
TObjectTextNode::~TObjectTextNode() {
  if (Children.empty()) return;
  std::vector<TObjectTextNode> level = std::move(Children);
  std::vector<TObjectTextNode> up;
  for (;;) {
    if (!level.empty()) {
      TObjectTextNode& last = level.back();
      if (last.Children.empty()) {
        level.pop_back();
        continue;
      }
      std::vector<TObjectTextNode> below = std::move(last.Children);
      last.Children = std::move(up);
      up = std::move(level);
      level = std::move(below);
      continue;
    }
    if (up.empty()) return;
    level = std::move(up);
    up = std::move(level.back().Children);
    level.pop_back();
  }
}

TObjectTextValue TObjectTextValue::MakeString(std::size_t count, bool wide) {
  static_assert(kInlineBytes >= kCountOffset + sizeof(std::size_t),
                "a long string's pointer and count");
  static_assert(kInlineBytes >= sizeof(TExtended) && kInlineBytes >= sizeof(std::int64_t),
                "every number is held in the value");
  static_assert(kInlineBytes <= kCountMask && (kCountMask & (kWide | kLong)) == 0,
                "a short string's count fits beside the marks");
  TObjectTextValue value;
  const std::size_t bytes = count * (wide ? 2 : 1);
  if (bytes <= kInlineBytes) {
    value.form_ = static_cast<std::uint8_t>(count | (wide ? kWide : 0));
  } else {
    value.Store(static_cast<void*>(new unsigned char[bytes]));
    value.Store(count, kCountOffset);
    value.form_ = static_cast<std::uint8_t>(kLong | (wide ? kWide : 0));
  }
  value.kind_ = TValueKind::String;
  return value;
}

TObjectTextValue TObjectTextValue::String(std::u16string_view units) {
  const bool wide = std::any_of(units.begin(), units.end(), [](char16_t c) { return c > 0xFF; });
  TObjectTextValue value = MakeString(units.size(), wide);
  unsigned char* d = value.UnitBytes();
  if (wide) {
    std::memcpy(d, units.data(), units.size() * sizeof(char16_t));
  } else {
    for (const char16_t c : units) *d++ = static_cast<unsigned char>(c);
  }
  return value;
}

TObjectTextValue TObjectTextValue::NarrowString(std::string_view units) {
  TObjectTextValue value = MakeString(units.size(), false);
  if (units.size() <= kInlineBytes)
    detail::CopyShort<kInlineBytes>(value.UnitBytes(), units.data(), units.size());
  else
    std::memcpy(value.UnitBytes(), units.data(), units.size());
  return value;
}

TObjectTextValue TObjectTextValue::AnsiString(std::string_view ansi) {
  static_assert(kInlineBytes <= 24, "CopyShortNarrow copies at most 24 bytes");
  // One value returned on every path, so that it is made where the caller
  // keeps it rather than copied there.
  TObjectTextValue value;
  if (ansi.size() <= kInlineBytes && !CopyShortNarrow(value.bytes_, ansi.data(), ansi.size())) {
    value.form_ = static_cast<std::uint8_t>(ansi.size());
    value.kind_ = TValueKind::String;
    return value;
  }
  value = HasRemappedByte(ansi) ? String(rtl::AnsiToUnicode(ansi)) : NarrowString(ansi);
  return value;
}

std::u16string TObjectTextValue::Str() const {
  const TStringUnits units = Units();
  if (!units.IsNarrow()) return std::u16string(units.Wide());
  const std::span<const std::uint8_t> narrow = units.Narrow();
  return std::u16string(narrow.begin(), narrow.end());
}

void TObjectTextValue::ThrowWrongKind() {
  throw std::bad_variant_access();
}

TStringUnits TObjectTextValue::Units() const {
  Require(kind_ == TValueKind::String);
  const bool narrow = (form_ & kWide) == 0;
  if ((form_ & kLong) != 0) return {Heap<unsigned char>(), Load<std::size_t>(kCountOffset), narrow};
  return {bytes_, static_cast<std::size_t>(form_ & kCountMask), narrow};
}

template <class T>
TObjectTextValue TObjectTextValue::Held(TValueKind kind, T&& data) {
  TObjectTextValue value;
  value.Store(static_cast<void*>(new std::remove_reference_t<T>(std::forward<T>(data))));
  value.kind_ = kind;
  return value;
}

TObjectTextValue TObjectTextValue::Ident(std::string v) {
  return Held(TValueKind::Ident, std::move(v));
}
TObjectTextValue TObjectTextValue::Set(std::vector<std::string> v) {
  return Held(TValueKind::Set, std::move(v));
}
TObjectTextValue TObjectTextValue::List(std::vector<TObjectTextValue> v) {
  return Held(TValueKind::List, std::move(v));
}
TObjectTextValue TObjectTextValue::Binary(std::vector<std::uint8_t> v) {
  return Held(TValueKind::Binary, std::move(v));
}
TObjectTextValue TObjectTextValue::Collection(std::vector<TObjectTextItem> v) {
  return Held(TValueKind::Collection, std::move(v));
}

bool detail::NestsDeeper(const TObjectTextNode& node, int limit) {
  // One step per level open, at most limit + 1 of them: a block (its entries,
  // then its children), a list, or a collection (its items' entries).
  struct TStep {
    const TObjectTextNode* Node = nullptr;
    const std::vector<TObjectTextValue>* Values = nullptr;
    const std::vector<TObjectTextItem>* Items = nullptr;
    int Level = 0;
    std::size_t Next = 0;   // the next entry, value or item
    std::size_t Inner = 0;  // the next child of a block, the next entry of an item
  };
  if (limit < 0) return true;
  std::vector<TStep> open;
  open.push_back({&node, nullptr, nullptr, 0});
  while (!open.empty()) {
    TStep& step = open.back();
    const int level = step.Level;
    const TObjectTextValue* value = nullptr;
    if (step.Node) {
      const TObjectTextNode& block = *step.Node;
      if (step.Next < block.Properties.size()) {
        value = &block.Properties[step.Next++].Value;
      } else if (step.Inner < block.Children.size()) {
        if (level + 1 > limit) return true;
        const TObjectTextNode& child = block.Children[step.Inner++];
        open.push_back({&child, nullptr, nullptr, level + 1});
        continue;
      }
    } else if (step.Values) {
      if (step.Next < step.Values->size()) value = &(*step.Values)[step.Next++];
    } else {
      const std::vector<TObjectTextItem>& items = *step.Items;
      while (step.Next < items.size() && step.Inner == items[step.Next].Properties.size()) {
        ++step.Next;
        step.Inner = 0;
      }
      if (step.Next < items.size()) value = &items[step.Next].Properties[step.Inner++].Value;
    }
    if (!value) {
      open.pop_back();
    } else if (value->Kind() == TValueKind::List || value->Kind() == TValueKind::Collection) {
      if (level + 1 > limit) return true;
      if (value->Kind() == TValueKind::List)
        open.push_back({nullptr, &value->Values(), nullptr, level + 1});
      else
        open.push_back({nullptr, nullptr, &value->Items(), level + 1});
    }
  }
  return false;
}

}  // namespace objecttext
