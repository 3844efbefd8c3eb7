// What a reading passes over, and the one policy layer that does it for
// every reading sink. A part of a reading that cannot be applied (a child
// block of an unknown class, a collection entry of an unknown or
// non-collection property) is taken as the tree would hold it, a TCapture;
// TPassOver stands between the grammar and a reading (components, plain
// types), hands every step of such a part to its capture until the part
// ends, keeps what was passed over where the reading says, and keeps the
// reading's one failure, after which every step is only parsed. Internal to
// the readers.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <objecttext/kept.h>
#include <objecttext/readoptions.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/tree.h>

#include "objecttext/entryvalue.h"
#include "objecttext/treesink.h"

namespace objecttext::detail {

class TCapture {
 public:
  // A child block, from its header on.
  explicit TCapture(const THeader& header) { BeginBlock(header); }
  // A collection entry, from its "<" on, held as the one entry of a block of
  // its own.
  explicit TCapture(std::string_view key) : entry_(true) {
    BeginBlock(THeader{});
    open_ = 0;  // the holding block is not the part: its collection is
    BeginCollection(key);
  }

  // Each of the grammar's steps; a step that ends the part returns true.
  void BeginBlock(const THeader& header) {
    THeader copy = header;
    tree_.BeginBlock(copy);
    ++open_;
  }
  void EndEntries() { tree_.EndEntries(); }
  bool EndBlock() {
    tree_.EndBlock();
    return --open_ == 0;
  }
  void Entry(std::string_view key, TObjectTextValue&& value) {
    TObjectTextValue held = std::move(value);
    tree_.Entry(key, TEntryValue(&held), {});
  }
  void BeginCollection(std::string_view key) {
    tree_.BeginCollection(key, {});
    ++open_;
  }
  void BeginItem(std::optional<std::int32_t> index) { tree_.BeginItem(index); }
  void EndItem() { tree_.EndItem(); }
  bool EndCollection() {
    tree_.EndCollection();
    if (--open_ != 0 || !entry_) return false;
    tree_.EndEntries();
    tree_.EndBlock();
    return true;
  }

  bool IsEntry() const noexcept { return entry_; }
  // Once ended: the block, or the block holding the entry.
  TObjectTextNode Take() { return tree_.TakeRoot(); }

 private:
  TTreeSink tree_;
  int open_ = 0;  // blocks and collections begun and not ended
  bool entry_ = false;
};

// Object paths: steps joined by ".", item indexes joined directly.
inline std::string JoinPath(std::string path, std::string_view inner) {
  if (inner.empty()) return path;
  if (!path.empty() && inner.front() != '[') path += '.';
  path += inner;
  return path;
}

// The step of an item in an object path: its index in brackets.
inline std::string IndexStep(std::int64_t index) {
  std::string step(1, '[');
  step += std::to_string(index);
  step += ']';
  return step;
}

// A failure's message and place as a reading reports it: wrapped by every
// entry it is inside (Wrapped then), placed at its token, its path that of
// the reading's open steps.
struct TLocated {
  std::string Message;
  rtl::TTextPlace Place;
  bool Wrapped = false;
};

// The grammar's sink for a reading, a class derived from it that takes the
// steps of what it does not pass over:
//   bool OpenBlock(header), bool ApplyEntry(key, value, at),
//   bool OpenCollection(key, at): false when the block, the entry or the
//     collection entry was passed over or failed;
//   void CloseBlock(), OpenItem(index), CloseItem(), CloseCollection();
//   TKeptEntries* KeptHere(): where under Keep what the innermost open
//     block or item passes over goes, or null.
// A failure is the derived class's to locate; it keeps it with Keep, and
// reports one passed over with Warn.
template <class Reading>
class TPassOver {
 public:
  explicit TPassOver(const TReadOptions& options) : options_(options) {}

  bool Failed() const noexcept { return failure_ != nullptr; }

  void BeginBlock(const THeader& header) {
    if (diverted_) return Divert([&](TCapture& c) { c.BeginBlock(header); });
    if (!Self().OpenBlock(header) && !failure_) BeginCapture(header);
  }
  void EndEntries() {
    if (capture_) capture_->EndEntries();
  }
  void EndBlock() {
    if (diverted_)
      return Divert([&](TCapture& c) {
        if (c.EndBlock()) EndCapture();
      });
    Self().CloseBlock();
  }
  void Entry(std::string_view key, const TEntryValue& value, const TEntryPlaces& at) {
    if (diverted_) return Divert([&](TCapture& c) { c.Entry(key, value.Take()); });
    if (!Self().ApplyEntry(key, value, at) && !failure_) KeepEntry(key, value);
  }
  void BeginCollection(std::string_view key, const TEntryPlaces& at) {
    if (diverted_) return Divert([&](TCapture& c) { c.BeginCollection(key); });
    if (!Self().OpenCollection(key, at) && !failure_) BeginCapture(key);
  }
  // The item index is not consulted, but kept with an item passed over.
  void BeginItem(std::optional<std::int32_t> index) {
    if (diverted_) return Divert([&](TCapture& c) { c.BeginItem(index); });
    Self().OpenItem();
  }
  void EndItem() {
    if (diverted_) return Divert([](TCapture& c) { c.EndItem(); });
    Self().CloseItem();
  }
  void EndCollection() {
    if (diverted_)
      return Divert([&](TCapture& c) {
        if (c.EndCollection()) EndCapture();
      });
    Self().CloseCollection();
  }

 protected:
  ~TPassOver() = default;

  // Rethrows the reading's failure, once the parser is done with the text.
  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }
  // Whether the steps go to the reading itself: no failure yet, and no part
  // being passed over.
  bool Direct() const noexcept { return !diverted_; }
  bool Passing() const noexcept { return options_.Unknown != TUnknownPolicy::Fail; }
  bool Keeping() const noexcept { return options_.Unknown == TUnknownPolicy::Keep; }

  // Reports a failure passed over as a warning; the reading goes on.
  [[gnu::cold, gnu::noinline]] void Warn(TLocated at) {
    if (!options_.Warnings) return;
    TReadWarning& warning = options_.Warnings->emplace_back();
    warning.Message = std::move(at.Message);
    warning.Line = at.Place.Line;
    warning.Column = at.Place.Column;
    warning.Path = std::move(at.Place.Path);
  }
  // Keeps e, the failure being handled, as the reading's, located at: a
  // failure wrapped by entries as the EReadError they make, any other as
  // itself with the place. Every step after it is only parsed.
  [[gnu::cold, gnu::noinline]] void Keep(rtl::Exception& e, TLocated at) {
    const bool placed = at.Place.Line > 0 || !at.Place.Path.empty();
    diverted_ = true;
    capture_.reset();
    if (at.Wrapped) {
      rtl::EReadError failure(std::move(at.Message));
      if (placed) failure.SetPlace(std::move(at.Place));
      failure_ = std::make_exception_ptr(std::move(failure));
    } else {
      if (placed) e.SetPlace(std::move(at.Place));
      failure_ = std::current_exception();
    }
  }

  TReadOptions options_;

 private:
  Reading& Self() { return static_cast<Reading&>(*this); }

  // Hands a step of a part passed over to its capture; after a failure,
  // drops it. Out of line, so that the steps read as they always were.
  template <class Step>
  [[gnu::cold, gnu::noinline]] void Divert(Step&& step) {
    if (capture_) step(*capture_);
  }
  // A part passed over: its steps go to a capture until it ends.
  template <class Begin>
  [[gnu::cold, gnu::noinline]] void BeginCapture(const Begin& begin) {
    capture_ = std::make_unique<TCapture>(begin);
    diverted_ = true;
  }
  [[gnu::cold, gnu::noinline]] void EndCapture() {
    const bool entry = capture_->IsEntry();
    TObjectTextNode part = capture_->Take();
    capture_.reset();
    diverted_ = false;
    TKeptEntries* kept = Keeping() ? Self().KeptHere() : nullptr;
    if (!kept) return;
    if (entry)
      kept->Properties.push_back(std::move(part.Properties.front()));
    else
      kept->Children.push_back(std::move(part));
  }
  // Keeps an entry passed over with the block or item it was for.
  [[gnu::cold, gnu::noinline]] void KeepEntry(std::string_view key, const TEntryValue& value) {
    if (TKeptEntries* kept = Keeping() ? Self().KeptHere() : nullptr)
      kept->Properties.emplace_back(std::string(key), value.Take());
  }

  std::exception_ptr failure_;
  bool diverted_ = false;              // failed, or passing a part over
  std::unique_ptr<TCapture> capture_;  // the part being passed over
};

// A parsed block handed to a reading's sink as the grammar hands over a
// text's: entries in order, a collection value item by item when piecewise
// (else whole, as its entry's value), then the child blocks. A tree handed
// over (Node not const) is freed part by part as it goes, so that the tree
// and what is read from it are not both whole at once. Nothing after a
// failure can fail first, so the walk stops there. What a level does besides
// going deeper is out of line, so that the frames of nested levels stay small.
// Frees a part of a tree handed over once it has been read. Out of line, so
// that the empty part made for it takes no room in the frames of the walk.
template <class T>
[[gnu::noinline]] void FreePart(T& part) {
  part = T{};
}

template <class Sink, class Step>
[[gnu::noinline]] void FeedStep(Sink&, const Step& step) {
  step();
}

// An entry whose value is handed over whole. Out of line, as is every step
// of the sink's below: the frame of FeedEntry is one of each level of nested
// collections.
template <class Sink, class Entry>
[[gnu::noinline]] void FeedValue(Sink& sink, Entry& entry) {
  if constexpr (std::is_const_v<Entry>) {
    sink.Entry(entry.Name, TEntryValue(entry.Value), {});
  } else {
    sink.Entry(entry.Name, TEntryValue(&entry.Value), {});
    FreePart(entry.Value);
  }
}

template <class Sink, class Entry>
void FeedEntry(Sink& sink, Entry& entry, bool piecewise) {
  if (!piecewise || entry.Value.Kind() != TValueKind::Collection) {
    FeedValue(sink, entry);
    return;
  }
  FeedStep(sink, [&] { sink.BeginCollection(entry.Name, {}); });
  for (auto& item : entry.Value.Items()) {
    if (sink.Failed()) return;
    FeedStep(sink, [&] { sink.BeginItem(item.Index); });
    for (auto& inner : item.Properties) {
      if (sink.Failed()) return;
      FeedEntry(sink, inner, true);
    }
    FeedStep(sink, [&] { sink.EndItem(); });
  }
  FeedStep(sink, [&] { sink.EndCollection(); });
}

// The header and entries of a block; false after a failure.
template <class Sink, class Node>
[[gnu::noinline]] bool FeedEntries(Sink& sink, Node& node, bool piecewise) {
  sink.BeginBlock(HeaderOf(node));
  for (auto& entry : node.Properties) {
    if (sink.Failed()) return false;
    FeedEntry(sink, entry, piecewise);
  }
  if (sink.Failed()) return false;
  if constexpr (!std::is_const_v<Node>) FreePart(node.Properties);
  sink.EndEntries();
  return true;
}

template <class Sink, class Node>
void FeedBlock(Sink& sink, Node& node, bool piecewise) {
  if (!FeedEntries(sink, node, piecewise)) return;
  for (auto& child : node.Children) {
    if (sink.Failed()) return;
    FeedBlock(sink, child, piecewise);
    if constexpr (!std::is_const_v<Node>) FreePart(child);
  }
  FeedStep(sink, [&] { sink.EndBlock(); });
}

}  // namespace objecttext::detail
