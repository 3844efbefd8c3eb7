// The object text grammar: one function per rule, driving a sink that the
// rules hand what they read, in text order. Building the tree is one sink;
// reading into objects is another, and a caller's sink a third. The sink is
// a template parameter, so that each one's steps are direct calls the
// compiler can inline. Internal to the parser and the reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/parser.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/tree.h>

#include "objecttext/lexer.h"
#include "objecttext/numberread.h"

namespace objecttext::detail {

// Appends to a name without letting it grow past the longest name the tree holds.
inline void AppendName(std::string& name, std::string_view part) {
  if (name.size() < MaxNameLength) name.append(part.substr(0, MaxNameLength - name.size()));
}

inline std::string CutName(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), MaxNameLength)));
}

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

// A block's header as the grammar reads it, before any sink takes it.
struct THeader {
  TNodeKind Kind = TNodeKind::Object;
  std::string ObjectName;
  std::string ClassName;
  std::optional<std::int32_t> ChildPos;
  THeaderPlaces At;
};

// The grammar's sinks take what the rules read, in text order:
//   BeginBlock(header), then the block's entries, EndEntries(), its child
//   blocks, EndBlock();
//   Entry(name, value, at) for an entry, or, when kAnsiStrings,
//   StringEntry(name, bytes, at) for one whose value is a string of narrow
//   tokens (when kAnsiViews too, and the text stays where it stands,
//   ViewEntry(name, view, at) for one of a single quoted run), and, when kPlainNumbers,
//   IntegerEntry(name, number, at) for an integer and ExtendedEntry(name, number, at) for a float
//   without suffix; BeginCollection(name, at), then per item BeginItem(index) (BeginItem()
//   for an item without an index), its entries,
//   EndItem(), and EndCollection() for an entry whose value is a collection.
// at holds the places of the entry's tokens, for a sink that reports them
// (kNoPlaces false or absent); a sink that keeps none is handed empty ones.
// A sink may take the strings it is handed.

// Whether a sink takes ViewEntry steps.
template <class Sink>
constexpr bool kTakesViews = requires {
  requires Sink::kAnsiViews;
};

// Whether a sink needs the places of an entry's tokens.
template <class Sink>
constexpr bool kTakesPlaces = !requires {
  requires Sink::kNoPlaces;
};

// Builds the tree: every list is collected in scratch (items in chunks) and
// moved at exact size into its place once complete, but for the entries of
// items.
// Those are made in place, each item's list at the size of the one before
// it: the items of a collection mostly hold the same entries, so most lists
// are made once at their exact size and never move.
class TTreeSink {
 public:
  // Strings and one-identifier names come as they stand in the text where
  // they can: the tree keeps its own copy of each either way, made here once.
  static constexpr bool kAnsiStrings = true;
  static constexpr bool kAnsiViews = true;
  static constexpr bool kPlainNumbers = true;  // spares them the value rule's switches
  static constexpr bool kNoPlaces = true;      // a tree keeps none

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

  void Entry(std::string& name, TObjectTextValue&& value, const TEntryPlaces&) {
    EmplaceEntry(*entries_.back(), std::move(name), std::move(value));
  }
  // A string of narrow tokens, as the code page's bytes.
  void StringEntry(std::string& name, std::string&& ansi, const TEntryPlaces&) {
    EmplaceEntry(*entries_.back(), std::move(name), TObjectTextValue::AnsiString(ansi));
  }
  void ViewEntry(std::string_view name, std::string_view ansi, const TEntryPlaces&) {
    EmplaceEntry(*entries_.back(), name,
                 MadeInPlace([ansi] { return TObjectTextValue::AnsiString(ansi); }));
  }
  void IntegerEntry(std::string_view name, std::int64_t number, const TEntryPlaces&) {
    EmplaceEntry(*entries_.back(), name, TObjectTextValue::IntegerOf(number));
  }
  void ExtendedEntry(std::string_view name, const TExtended& number, const TEntryPlaces&) {
    EmplaceEntry(*entries_.back(), name,
                 MadeInPlace([&number] { return TObjectTextValue::Extended(number); }));
  }

  void BeginCollection(std::string& name, const TEntryPlaces&) {
    entries_.back()->emplace_back().Name = std::move(name);
    items_.Open();
  }
  void BeginItem() { OpenItem(); }
  void BeginItem(std::optional<std::int32_t> index) { OpenItem().Index = index; }
  void EndItem() {
    std::vector<TObjectTextProperty>& entries = *entries_.back();
    if (entries.capacity() != entries.size()) entries.shrink_to_fit();
    entries_.pop_back();
  }
  void EndCollection() {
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

// The grammar: one function per rule, driving a sink.
class TParser {
 public:
  explicit TParser(TTextSource& source) : lex_(source) {}
  explicit TParser(std::string_view whole) : lex_(whole) {}

  TObjectTextNode Run() {
    Placed([&] {
      lex_.Next();
      ObjectBlock(tree_, 0);
    });
    return tree_.TakeRoot();
  }

  // Hands the first object block to sink, as the protocol above says.
  template <class Sink>
  void Run(Sink& sink) {
    Placed([&] {
      lex_.Next();
      ObjectBlock(sink, 0);
    });
  }

 private:
  // Number conversions fail without knowing where; they always fail on the
  // current token, so that is their place.
  template <class Rules>
  void Placed(Rules&& rules) {
    try {
      rules();
    } catch (rtl::EConvertError& e) {
      if (!e.Place()) e.SetPlace(TextPlace(lex_.Place()));
      throw;
    }
  }

  [[noreturn]] void Fail(std::string_view text) { FailSyntax(text, lex_.Place()); }

  // The current token opens a block, list or collection at this level.
  void CheckLevel(int level) {
    if (level > MaxNestingDepth) FailTooDeep();
  }
  // Out of line, as is FailExpected: the message built inline would take its
  // room in the frame of every recursive rule.
  [[noreturn, gnu::noinline]] void FailTooDeep() {
    Fail(rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}));
  }
  [[noreturn, gnu::noinline]] void FailExpected(std::string_view what) {
    Fail(rtl::Format(rtl::msg::Expected, {what}));
  }

  std::string Identifier() {
    if (lex_.Kind != TTokenKind::Ident) Fail(rtl::msg::IdentifierExpected);
    std::string name = CutName(lex_.Text);
    lex_.Next();
    return name;
  }

  bool AtBlockWord() const {
    return lex_.IsWord("end") || lex_.IsWord("object") || lex_.IsWord("inherited") ||
           lex_.IsWord("inline");
  }

  template <class Sink>
  void ObjectBlock(Sink& sink, int depth);
  template <class Sink>
  void BlockHead(Sink& sink, int depth);
  template <class Sink>
  void BlockEntries(Sink& sink, int depth);
  template <class Sink>
  void BlockEnd(Sink& sink);
  TNodeKind BlockKind();
  void Header(THeader& header);
  std::int64_t BracketNumber();
  std::optional<std::int32_t> ItemIndex();
  template <class Sink>
  void PropertyEntry(Sink& sink, int depth);
  template <class Sink>
  void NamedEntry(Sink& sink, int depth);
  template <class Sink>
  bool PlainValue(Sink& sink, std::string_view key, const TEntryPlaces& at);
  template <class Sink>
  void JoinedString(Sink& sink, std::string_view key, std::string_view first,
                    const TEntryPlaces& at);
  template <class Sink>
  void EntryValue(Sink& sink, std::string* name, std::string_view key, const TEntryPlaces& at,
                  int depth);
  template <class Sink>
  void EntryScalar(Sink& sink, std::string* name, std::string_view key, const TEntryPlaces& at,
                   int depth);
  void EntryName(std::string& name);
  TObjectTextValue Value(int depth);
  template <class Take>
  void StringJoin(Take take);
  template <class Take>
  void StringJoinRest(Take take);
  TObjectTextValue StringValue();
  template <class Sink, class Owned>
  void AnsiStringEntry(Sink& sink, Owned& name, std::string_view key, const TEntryPlaces& at);
  template <class Sink, class Owned>
  void AnsiStringJoin(Sink& sink, Owned& name, const TEntryPlaces& at,
                      const std::string_view* first);
  TObjectTextValue IdentifierValue();
  TObjectTextValue FloatNumber();
  TObjectTextValue IntegerNumber();
  TObjectTextValue Set();
  TObjectTextValue List(int depth);
  TObjectTextValue ListEnd();
  static void MakeRoom(std::vector<TObjectTextValue>& values);
  TObjectTextValue Binary();
  template <class Sink>
  void Collection(Sink& sink, std::string* name, std::string_view key, const TEntryPlaces& at,
                  int depth);
  template <class Sink>
  void CollectionHead(Sink& sink, std::string* name, std::string_view key, const TEntryPlaces& at);
  template <class Sink>
  void CollectionEnd(Sink& sink);
  TObjectTextValue CollectionValue(int depth);
  template <class Sink>
  bool Item(Sink& sink, int depth);
  template <class Sink>
  void ItemRest(Sink& sink, int depth);
  template <class Sink>
  bool ItemMore(Sink& sink, int depth);
  template <class Sink>
  bool ItemEntries(Sink& sink, int depth);
  template <class Sink>
  void ChildBlocks(Sink& sink, int depth);

  TLexer lex_;
  // The tree being built, or only the collections inside lists when a
  // caller's sink takes the rest.
  TTreeSink tree_;
  TScratch<TObjectTextValue> values_;
  // A string value's units as they are gathered, kept for the next one.
  std::string ansi_;
  std::u16string units_;
  // An entry that ItemEntries left to ItemRest: its name and places when the
  // name was taken as it stands, else nothing of it read yet.
  struct TLeftEntry {
    bool Taken = false;
    std::string_view Key;
    TEntryPlaces At;
  } left_;
};

// object block = ("object" | "inherited" | "inline") header {property entry} child blocks "end"
//
// The rules that recurse (this one, Collection, Item, EntryValue, List and
// Value) keep their frames small, so that nesting to the limit fits the
// stack docs/library.md gives: what a level does besides going deeper is in
// calls out of line, whose frames are gone before the next level begins.
template <class Sink>
void TParser::ObjectBlock(Sink& sink, int depth) {
  BlockHead(sink, depth);
  BlockEntries(sink, depth);
  ChildBlocks(sink, depth);
  BlockEnd(sink);
}

// The header of an object block, handed to the sink.
template <class Sink>
[[gnu::noinline]] void TParser::BlockHead(Sink& sink, int depth) {
  THeader header;
  header.Kind = BlockKind();
  CheckLevel(depth);
  lex_.Next();
  Header(header);
  sink.BeginBlock(header);
}

// The property entries of an object block.
template <class Sink>
[[gnu::noinline]] void TParser::BlockEntries(Sink& sink, int depth) {
  while (!AtBlockWord()) PropertyEntry(sink, depth);
  sink.EndEntries();
}

template <class Sink>
[[gnu::noinline]] void TParser::BlockEnd(Sink& sink) {
  sink.EndBlock();
  lex_.Next();  // past "end": the one token after it is scanned, no more
}

// property entry = identifier {"." identifier} "=" value
//
// Most names are one identifier with "=" right after it, taken as it stands
// when the text does, without a string of its own; and most values are one
// that such a sink takes as it stands. Those are read here, inline in the
// loops over a block's or an item's entries, so that the common entry costs
// no call of its own; the rest is EntryValue's, or NamedEntry's.
template <class Sink>
[[gnu::always_inline]] inline void TParser::PropertyEntry(Sink& sink, int depth) {
  if constexpr (kTakesViews<Sink>) {
    if (lex_.Stays() && lex_.Kind == TTokenKind::Ident) {
      TEntryPlaces at;
      if constexpr (kTakesPlaces<Sink>) at.Name = lex_.Place();
      if (lex_.SkipAssign()) {
        const std::string_view key = lex_.Taken().substr(0, MaxNameLength);
        if constexpr (kTakesPlaces<Sink>) at.Value = lex_.Place();
        if (!PlainValue(sink, key, at)) EntryValue(sink, nullptr, key, at, depth);
        return;
      }
    }
  }
  NamedEntry(sink, depth);
}

// A property entry whose name is read as a string.
template <class Sink>
[[gnu::noinline]] void TParser::NamedEntry(Sink& sink, int depth) {
  TEntryPlaces at;
  at.Name = lex_.Place();
  std::string name;
  EntryName(name);
  at.Value = lex_.Place();
  EntryValue(sink, &name, name, at, depth);
}

// The values PropertyEntry keeps to itself, for a sink that takes views: a
// string of one quoted run, an integer, a float without suffix. False, with
// nothing read, for any other. Each is read as EntryValue reads it.
template <class Sink>
[[gnu::always_inline]] inline bool TParser::PlainValue(Sink& sink, std::string_view key,
                                                       const TEntryPlaces& at) {
  if constexpr (Sink::kAnsiStrings) {
    if (lex_.IsOneRun()) {
      const std::string_view value = lex_.RunValue();
      lex_.NextInline();
      if (lex_.IsChar('+'))
        JoinedString(sink, key, value, at);
      else
        sink.ViewEntry(key, value, at);
      return true;
    }
  }
  if constexpr (Sink::kPlainNumbers) {
    if (lex_.Kind == TTokenKind::Integer) {
      const std::int64_t number = IntegerValue(lex_.Text);
      lex_.NextInline();
      sink.IntegerEntry(key, number, at);
      return true;
    }
    if (lex_.Kind == TTokenKind::Float && lex_.Suffix == 0) {
      const TExtended number = FloatValue(lex_.Text, lex_.Decimal);
      lex_.NextInline();
      sink.ExtendedEntry(key, number, at);
      return true;
    }
  }
  return false;
}

// A string of a first quoted run, taken, with "+" after it: the join's rest.
template <class Sink>
[[gnu::noinline]] void TParser::JoinedString(Sink& sink, std::string_view key,
                                             std::string_view first, const TEntryPlaces& at) {
  std::string name(key);
  auto owned = [&]() -> std::string& { return name; };
  AnsiStringJoin(sink, owned, at, &first);
}

// The value of an entry, after its "=": name is the entry's name when it
// was read as a string (else null), and key is the name either way.
template <class Sink>
[[gnu::noinline]] void TParser::EntryValue(Sink& sink, std::string* name, std::string_view key,
                                           const TEntryPlaces& at, int depth) {
  // A collection comes item by item; the other values, which nest no
  // deeper but through a list, are read out of line.
  if (lex_.IsChar('<')) {
    Collection(sink, name, key, at, depth);
    return;
  }
  EntryScalar(sink, name, key, at, depth);
}

// The value of an entry other than a collection.
template <class Sink>
[[gnu::noinline]] void TParser::EntryScalar(Sink& sink, std::string* name, std::string_view key,
                                            const TEntryPlaces& at, int depth) {
  // The steps shared with the other sinks take the name as a string.
  std::optional<std::string> made;
  auto owned = [&]() -> std::string& {
    if (name) return *name;
    if (!made) made.emplace(key);
    return *made;
  };
  // A string in the form the sink takes.
  if constexpr (Sink::kAnsiStrings) {
    if (lex_.Kind == TTokenKind::String) {
      AnsiStringEntry(sink, owned, key, at);
      return;
    }
  }
  // An integer, or a float without suffix, as its number: read as Value
  // reads it, the next token scanned before the sink takes it. A sink that
  // takes views gets the name as one, the tree's sink a string to keep.
  if constexpr (Sink::kPlainNumbers) {
    auto named = [&]() -> decltype(auto) {
      if constexpr (kTakesViews<Sink>)
        return key;
      else
        return owned();
    };
    if (lex_.Kind == TTokenKind::Integer) {
      const std::int64_t number = IntegerValue(lex_.Text);
      lex_.Next();
      sink.IntegerEntry(named(), number, at);
      return;
    }
    if (lex_.Kind == TTokenKind::Float && lex_.Suffix == 0) {
      const TExtended number = FloatValue(lex_.Text, lex_.Decimal);
      lex_.Next();
      sink.ExtendedEntry(named(), number, at);
      return;
    }
  }
  std::string& named = owned();
  sink.Entry(named, Value(depth), at);
}

// string join = string {"+" string}; take() collects the current string token
template <class Take>
void TParser::StringJoin(Take take) {
  take();
  lex_.Next();
  StringJoinRest(take);
}

// The {"+" string} of a string join.
template <class Take>
void TParser::StringJoinRest(Take take) {
  while (lex_.IsChar('+')) {
    lex_.Next();
    if (lex_.Kind != TTokenKind::String) Fail(rtl::msg::StringExpected);
    take();
    lex_.Next();
  }
}

// A string join for a sink that takes strings as the code page's bytes
// (name() gives the entry's name as a string, key as a view):
// those bytes while every token is narrow; once one is wide (an escape above
// 127), the whole string as UTF-16 code units, the narrow part converted, so
// that a Unicode string property gets every character.
template <class Sink, class Owned>
void TParser::AnsiStringEntry(Sink& sink, Owned& name, std::string_view key,
                              const TEntryPlaces& at) {
  // Most strings are one quoted run, whose inside is the value: handed over
  // as it stands unless a "+" follows.
  if constexpr (kTakesViews<Sink>) {
    if (lex_.Stays() && lex_.IsOneRun()) {
      const std::string_view value = lex_.RunValue();
      lex_.Next();
      if (!lex_.IsChar('+')) {
        sink.ViewEntry(key, value, at);
        return;
      }
      AnsiStringJoin(sink, name, at, &value);
      return;
    }
  }
  AnsiStringJoin(sink, name, at, nullptr);
}

// The join of AnsiStringEntry from its current string token or, when first
// is given, from the "+" after that first run, already taken.
template <class Sink, class Owned>
void TParser::AnsiStringJoin(Sink& sink, Owned& name, const TEntryPlaces& at,
                             const std::string_view* first) {
  std::string ansi;
  std::u16string units;
  bool wide = false;
  auto take = [&] {
    if (lex_.Wide && !wide) {
      units = rtl::AnsiToUnicode(ansi);
      wide = true;
    }
    if (wide)
      lex_.AppendUnits(units);
    else
      lex_.AppendAnsi(ansi);
  };
  if (first) {
    ansi.assign(*first);
    StringJoinRest(take);
  } else {
    StringJoin(take);
  }
  if (wide)
    sink.Entry(name(), TObjectTextValue::String(std::move(units)), at);
  else
    sink.StringEntry(name(), std::move(ansi), at);
}

// collection = "<" {item} ">"
template <class Sink>
[[gnu::noinline]] void TParser::Collection(Sink& sink, std::string* name, std::string_view key,
                                           const TEntryPlaces& at, int depth) {
  CheckLevel(depth + 1);
  CollectionHead(sink, name, key, at);
  while (!lex_.IsChar('>')) {
    if (!lex_.IsWord("item")) FailExpected("item");
    if (!Item(sink, depth + 1)) ItemRest(sink, depth + 1);
  }
  CollectionEnd(sink);
}

// The sink takes the entry's name as a string, which it keeps as it needs:
// made here when the entry has none, and gone before the items.
template <class Sink>
[[gnu::noinline]] void TParser::CollectionHead(Sink& sink, std::string* name, std::string_view key,
                                               const TEntryPlaces& at) {
  if (name) {
    sink.BeginCollection(*name, at);
  } else {
    std::string made(key);
    sink.BeginCollection(made, at);
  }
  lex_.Next();
}

template <class Sink>
[[gnu::noinline]] void TParser::CollectionEnd(Sink& sink) {
  lex_.Next();
  sink.EndCollection();
}

// item = "item" ["[" integer "]"] {property entry} "end"
//
// Its head and its entries up to its end or to the first entry that may
// nest, which is left to ItemRest: false then. The loop over the entries,
// with the common entry inline, has a large frame, which the nesting leaves.
template <class Sink>
[[gnu::noinline]] bool TParser::Item(Sink& sink, int depth) {
  lex_.Next();
  // Most items have no index, and no optional is handed over for them: one
  // made for the call, even an empty one, is stored in parts and loaded back
  // whole, a load the processor cannot forward from those stores.
  if (lex_.IsChar('['))
    sink.BeginItem(ItemIndex());
  else
    sink.BeginItem();
  return ItemEntries(sink, depth);
}

// The rest of an item from an entry that Item left, each such entry read
// from this small frame.
template <class Sink>
[[gnu::noinline]] void TParser::ItemRest(Sink& sink, int depth) {
  do {
    if (left_.Taken) {
      // Copied, as the items nested in the value leave entries of their own.
      const std::string_view key = left_.Key;
      const TEntryPlaces at = left_.At;
      EntryValue(sink, nullptr, key, at, depth);
    } else {
      NamedEntry(sink, depth);
    }
  } while (!ItemMore(sink, depth));
}

template <class Sink>
[[gnu::noinline]] bool TParser::ItemMore(Sink& sink, int depth) {
  return ItemEntries(sink, depth);
}

// An item's entries, each read as PropertyEntry reads it while its value is
// one that cannot nest; an entry whose value may (a list or a collection),
// or whose name is not taken as it stands, is left in left_ and false
// returned. True at the item's end, which is passed.
template <class Sink>
[[gnu::always_inline]] inline bool TParser::ItemEntries(Sink& sink, int depth) {
  while (!lex_.IsWord("end")) {
    if constexpr (kTakesViews<Sink>) {
      if (lex_.Stays() && lex_.Kind == TTokenKind::Ident) {
        TEntryPlaces at;
        if constexpr (kTakesPlaces<Sink>) at.Name = lex_.Place();
        if (lex_.SkipAssign()) {
          const std::string_view key = lex_.Taken().substr(0, MaxNameLength);
          if constexpr (kTakesPlaces<Sink>) at.Value = lex_.Place();
          if (PlainValue(sink, key, at)) continue;
          if (lex_.Kind != TTokenKind::Char || (lex_.Char != '<' && lex_.Char != '(')) {
            EntryScalar(sink, nullptr, key, at, depth);
            continue;
          }
          left_ = {true, key, at};
          return false;
        }
      }
    }
    left_.Taken = false;
    return false;
  }
  sink.EndItem();
  lex_.Next();
  return true;
}

// child blocks = {object block}, until "end"
template <class Sink>
void TParser::ChildBlocks(Sink& sink, int depth) {
  while (!lex_.IsWord("end")) ObjectBlock(sink, depth + 1);
}

}  // namespace objecttext::detail
