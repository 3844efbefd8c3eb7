#include <objecttext/rtl/classes.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

#include "objecttext/bytes.h"
#include "rtl/attachments.h"
#include "rtl/prefetch.h"

namespace rtl {

// ---- attachments ----

namespace {

struct TAttachments {
  std::mutex Lock;
  std::unordered_map<const TPersistent*, std::unique_ptr<detail::TAttachment>> ByObject;
};

// Never destroyed: objects of static storage may go after it would have.
TAttachments& Attachments() {
  static auto* table = new TAttachments;
  return *table;
}

}  // namespace

detail::TAttachment* detail::AttachmentOf(const TPersistent& object) {
  if (!AnyAttached()) return nullptr;
  TAttachments& table = Attachments();
  std::lock_guard guard(table.Lock);
  auto found = table.ByObject.find(&object);
  return found == table.ByObject.end() ? nullptr : found->second.get();
}

void detail::Attach(const TPersistent& object, std::unique_ptr<TAttachment> made) {
  TAttachments& table = Attachments();
  std::lock_guard guard(table.Lock);
  std::unique_ptr<TAttachment>& slot = table.ByObject[&object];
  slot.swap(made);
  detail::attachedObjects.store(table.ByObject.size(), std::memory_order_relaxed);
  // made, now the previous attachment, goes after the lock: a destructor
  // could free objects that have attachments of their own.
}

std::unique_ptr<detail::TAttachment> detail::Detach(const TPersistent& object) {
  if (!AnyAttached()) return nullptr;
  TAttachments& table = Attachments();
  std::unique_ptr<TAttachment> taken;
  std::lock_guard guard(table.Lock);
  auto found = table.ByObject.find(&object);
  if (found == table.ByObject.end()) return nullptr;
  taken = std::move(found->second);
  table.ByObject.erase(found);
  detail::attachedObjects.store(table.ByObject.size(), std::memory_order_relaxed);
  return taken;
}

// ---- TPersistent ----

TPersistent::~TPersistent() {
  // Freed here, outside the table's lock.
  if (detail::AnyAttached()) detail::Detach(*this).reset();
}

// ---- TClassInfo ----

bool TClassInfo::InheritsFrom(const TClassInfo& base) const noexcept {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &base) return true;
  return false;
}

bool TClassInfo::IsComponentClass() const noexcept {
  return InheritsFrom(TComponent::StaticClass());
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const noexcept {
  for (const TPropInfo& p : Properties)
    if (SameText(p.Name, name)) return &p;
  for (const TPropInfo& p : Properties)
    for (std::string_view alias : p.Aliases)
      if (SameText(alias, name)) return &p;
  return nullptr;
}

// ---- TEnumInfo ----

int TEnumInfo::Find(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], name)) return static_cast<int>(i);
  return -1;
}

// ---- the library's own class descriptions ----

template <>
const TClassInfo& detail::ClassInfoOf<TPersistent>(std::string_view name) {
  static const TClassInfo info = DescribeClass<TPersistent>(name);
  return info;
}
template <>
const TClassInfo& detail::ClassInfoOf<TComponent>(std::string_view name) {
  static const TClassInfo info = DescribeClass<TComponent>(name);
  return info;
}
template <>
const TClassInfo& detail::ClassInfoOf<TCollection>(std::string_view name) {
  static const TClassInfo info = DescribeClass<TCollection>(name);
  return info;
}
template <>
const TClassInfo& detail::ClassInfoOf<TCollectionItem>(std::string_view name) {
  static const TClassInfo info = DescribeClass<TCollectionItem>(name);
  return info;
}

const TClassInfo& TPersistent::StaticClass() {
  return detail::ClassInfoOf<TPersistent>("TPersistent");
}

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Owned components go last first, so each removal finds its entry at the back.
  while (!components_.empty()) delete components_.back();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  // A name longer than the text carries would come back cut.
  if (!name.empty() && (name.size() > kMaxNameLength || !IsValidIdent(name)))
    throw EComponentError(Format(msg::InvalidName, {name}));
  if (owner_ && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    if (other && other != this) throw EComponentError(Format(msg::DuplicateName, {name}));
  }
  // What can fail to allocate comes first, so that a failure changes nothing.
  std::string renamed = name;
  if (owner_ && !SameText(name, name_)) {
    if (!name.empty()) owner_->byName_.emplace(name, this);
    auto old = owner_->byName_.find(std::string_view(name_));
    if (old != owner_->byName_.end() && old->second == this) owner_->byName_.erase(old);
  }
  name_.swap(renamed);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty() || byName_.empty()) return nullptr;
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void TComponent::InsertComponent(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  if (!component->name_.empty()) byName_[component->name_] = component;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find(components_.rbegin(), components_.rend(), component);
  if (it != components_.rend()) components_.erase(std::next(it).base());
  if (!component->name_.empty()) {
    auto named = byName_.find(std::string_view(component->name_));
    if (named != byName_.end() && named->second == component) byName_.erase(named);
  }
  component->owner_ = nullptr;
}

// ---- TCollection ----

namespace {

// Frees a collection's items, the last one first; each takes itself off the
// list as it goes. Freeing a large list waits on memory for each item: its
// virtual destructor is found through the item's first bytes. So the first
// lines of the item a few places ahead are asked for in advance.
void FreeItems(std::vector<TCollectionItem*>& items) {
  constexpr std::size_t kAhead = 4, kLines = 3;
  while (!items.empty()) {
    if (items.size() > kAhead) detail::PrefetchLines(items[items.size() - 1 - kAhead], kLines);
    delete items.back();
  }
}

}  // namespace

TCollection::~TCollection() {
  ++updateCount_;  // nobody is told about items going away with the collection
  FreeItems(items_);
}

TCollectionItem* TCollection::Add() {
  return itemClass_->CreateItem(this);
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  FreeItems(items_);
  EndUpdate();
}

void TCollection::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::InsertItem(TCollectionItem* item) {
  items_.push_back(item);
  item->collection_ = this;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) noexcept {
  // Items mostly go last first (Clear, the destructor), so the last is tried
  // before the search.
  if (!items_.empty() && items_.back() == item) {
    items_.pop_back();
  } else {
    auto it = std::find(items_.rbegin(), items_.rend(), item);
    if (it != items_.rend()) items_.erase(std::next(it).base());
  }
  item->collection_ = nullptr;
  // Called from the item's destructor, which can pass no failure on: what
  // Update throws here is dropped rather than ending the program.
  if (updateCount_ == 0) {
    try {
      Update(nullptr);
    } catch (...) {
    }
  }
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

// ---- TCollectionItem ----

TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection) collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

int TCollectionItem::Index() const noexcept {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// Most string properties are short, and a copy of a size known only when
// running is a call to the C library for a few bytes, which costs more than
// the rest of the assignment. So a short v is copied in pieces of fixed sizes
// straight into the string made that long with a fixed fill, and the string
// is then cut back. Straight in: a buffer on the stack, stored to in pieces
// and loaded back whole, would be a load that the processor cannot forward
// from those stores. That takes a string whose room holds the fill already,
// so that it allocates nothing (a string's own room holds 15 characters in
// the common libraries); any other takes the plain way. ObjectText_Read
// takes 5 % more instructions with the plain assignment, and 0.2 % more
// unflattened, which leaves the string's own steps calls.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((flatten))
#endif
void detail::AssignString(std::string& s, std::string_view v) {
  constexpr std::size_t kRoom = 15;
  const std::size_t n = v.size();
  if (n > kRoom || s.capacity() < kRoom) {
    s.assign(v);
    return;
  }
  s.assign(kRoom, '\0');
  objecttext::detail::CopyShort<kRoom>(s.data(), v.data(), n);
  s.resize(n);
}

}  // namespace rtl
