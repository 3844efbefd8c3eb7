// Building the tree: the sink of the grammar that makes a TObjectTextNode,
// and the scratch lists it collects each list in before moving it into place
// at its exact size. Apart from the grammar, as the other sinks are, and used
// by it for the collections inside lists, which no sink takes item by item.
// Internal to the parser and the readers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/parser.h>
#include <objecttext/tree.h>

#include "objecttext/entryvalue.h"

namespace objecttext::detail {

// Adds an entry made in place: its name built where it stays, from a view or
// by a move, and its value moved once, or made where it stays (MadeInPlace).
template <class Name, class Value>
TObjectTextProperty& EmplaceEntry(std::vector<TObjectTextProperty>& entries, Name&& name,
                                  Value&& value) {
  return entries.emplace_back(std::forward<Name>(name), std::forward<Value>(value));
}

// A value that make() returns, made as the entry that takes it is built, so
// that it is made in the entry itself. A short value made first and moved
// in would be stored in pieces and loaded back whole by the move, a load
// the processor cannot forward from those stores.
template <class Make>
struct TMadeInPlace {
  Make make;
  operator TObjectTextValue() const { return make(); }
};
template <class Make>
TMadeInPlace<Make> MadeInPlace(Make make) {
  return {make};
}

// Lists of entries, values and blocks are collected in scratch vectors,
// one per list open at a time and reused by the lists that follow, and then
// moved into a vector of exactly their size: a vector grown by doubling keeps
// up to half its room unused, for every list of the tree.
template <class T>
class TScratch {
 public:
  // Out of line, as is Close: the recursive rules that call them keep small
  // stack frames, and nesting at the limit stays far from the end of the stack.
  [[gnu::noinline]] std::vector<T>& Open() {
    if (open_ == vectors_.size()) vectors_.emplace_back();
    top_ = &vectors_[open_++];
    return *top_;
  }
  // Moves the innermost open list into list at exact size; its scratch is
  // kept for the next.
  [[gnu::noinline]] void Close(std::vector<T>& list) {
    list.assign(std::make_move_iterator(top_->begin()), std::make_move_iterator(top_->end()));
    Drop();
  }
  // Closes the innermost open list, dropping what it holds.
  [[gnu::noinline]] void Drop() {
    std::vector<T>& scratch = *top_;
    scratch.clear();
    // A huge list's room is handed back rather than held to the end of the parse.
    if (scratch.capacity() > kKeptCapacity) std::vector<T>().swap(scratch);
    --open_;
    top_ = open_ == 0 ? nullptr : &vectors_[open_ - 1];
  }
  // The innermost open list.
  std::vector<T>& Top() { return *top_; }

 private:
  static constexpr std::size_t kKeptCapacity = 1024;
  std::deque<std::vector<T>> vectors_;  // a deque: open vectors stay put as it grows
  std::size_t open_ = 0;
  std::vector<T>* top_ = nullptr;  // the innermost open list, looked up once per list
};

// The items of collections are collected on one stack of chunks of a fixed
// size, the innermost open list on top, and each list is moved into a vector
// of exactly its size once complete. A collection may hold very many items:
// in a scratch vector grown by doubling, each would be moved again at every
// growth, into fresh memory up to twice the list's size.
template <class T>
class TChunkedScratch {
 public:
  void Open() { opens_.push_back(size_); }
  // The innermost open list's last element, or null while it has none.
  const T* Last() const { return size_ == opens_.back() ? nullptr : last_; }
  // A new last element of the innermost open list, as T() makes it.
  T& Push() {
    if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<T[]>(kChunk));
    last_ = &chunks_[size_ / kChunk][size_ % kChunk];
    ++size_;
    return *last_;
  }
  // Moves the innermost open list into list at exact size; its elements'
  // places are left as T() makes them, for the lists that follow.
  [[gnu::noinline]] void Close(std::vector<T>& list) {
    const std::size_t start = opens_.back();
    list.clear();
    list.reserve(size_ - start);
    for (std::size_t i = start; i < size_;) {
      T* const chunk = chunks_[i / kChunk].get();
      const std::size_t end = std::min(size_, (i / kChunk + 1) * kChunk);
      for (; i < end; ++i) {
        T& element = chunk[i % kChunk];
        list.push_back(std::move(element));
        element = T();
      }
    }
    opens_.pop_back();
    size_ = start;
    last_ = size_ == 0 ? nullptr : &chunks_[(size_ - 1) / kChunk][(size_ - 1) % kChunk];
    // A huge list's room is handed back rather than held to the end of the parse.
    if (size_ == 0 && chunks_.size() > kKeptChunks) chunks_.resize(kKeptChunks);
  }

 private:
  static constexpr std::size_t kChunk = 512;
  static constexpr std::size_t kKeptChunks = 2;
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::vector<std::size_t> opens_;  // where each open list begins, innermost last
  std::size_t size_ = 0;            // elements of all open lists
  T* last_ = nullptr;               // the element at size_ - 1
};

// Builds the tree: every list is collected in scratch (items in chunks) and
// moved at exact size into its place once complete, but for the entries of
// items.
// Those are made in place, each item's list at the size of the one before
// it: the items of a collection mostly hold the same entries, so most lists
// are made once at their exact size and never move.
class TTreeSink {
 public:
  TObjectTextNode TakeRoot() { return std::move(root_); }

  void BeginBlock(THeader& header) {
    TObjectTextNode& node = open_.empty() ? root_ : nodes_.Top().emplace_back();
    node.Kind = header.Kind;
    node.ObjectName = std::move(header.ObjectName);
    node.ClassName = std::move(header.ClassName);
    node.ChildPos = header.ChildPos;
    open_.push_back(&node);
    entries_.push_back(&properties_.Open());
  }
  void EndEntries() {
    properties_.Close(open_.back()->Properties);
    entries_.pop_back();
    nodes_.Open();
  }
  void EndBlock() {
    nodes_.Close(open_.back()->Children);
    open_.pop_back();
  }

  // The tree keeps its own copy of the name and of a string's bytes, made here once.
  void Entry(std::string_view key, const TEntryValue& value, const TEntryPlaces&) {
    EmplaceEntry(*entries_.back(), key, MadeInPlace([&value] { return value.Take(); }));
  }

  void BeginCollection(std::string_view key, const TEntryPlaces&) {
    entries_.back()->emplace_back().Name = key;
    items_.Open();
  }
  void BeginItem(std::optional<std::int32_t> index) { OpenItem().Index = index; }
  void EndItem() {
    std::vector<TObjectTextProperty>& entries = *entries_.back();
    if (entries.capacity() != entries.size()) entries.shrink_to_fit();
    entries_.pop_back();
  }
  // Out of line: the grammar's rule for a collection, which recurses, keeps
  // a small frame.
  [[gnu::noinline]] void EndCollection() {
    std::vector<TObjectTextItem> items;
    items_.Close(items);
    entries_.back()->back().Value = TObjectTextValue::Collection(std::move(items));
  }

  // A collection that is a value of a list rather than of an entry: built as
  // the one entry of a list of its own, then taken out of it.
  void BeginHeld() { entries_.push_back(&properties_.Open()); }
  TObjectTextValue EndHeld() {
    TObjectTextValue value = std::move(entries_.back()->back().Value);
    properties_.Drop();
    entries_.pop_back();
    return value;
  }

 private:
  TObjectTextItem& OpenItem() {
    const TObjectTextItem* const last = items_.Last();
    const std::size_t expected = last == nullptr ? 0 : last->Properties.size();
    TObjectTextItem& item = items_.Push();
    item.Properties.reserve(expected);
    entries_.push_back(&item.Properties);
    return item;
  }

  TObjectTextNode root_;
  std::vector<TObjectTextNode*> open_;  // the blocks begun and not ended, innermost last
  // The lists of entries open, innermost last: a block's scratch or an item's own.
  std::vector<std::vector<TObjectTextProperty>*> entries_;
  TScratch<TObjectTextProperty> properties_;
  TChunkedScratch<TObjectTextItem> items_;
  TScratch<TObjectTextNode> nodes_;
};

}  // namespace objecttext::detail
