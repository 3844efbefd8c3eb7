// The object text grammar: one function per rule, driving a sink that the
// rules hand what they read, in text order. Building the tree is one sink
// (treesink.h); reading into objects is another, and a caller's sink a
// third. The sink is a template parameter, so that each one's steps are
// direct calls the compiler can inline. Internal to the parser and the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/parser.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/tree.h>

#include "objecttext/entryvalue.h"
#include "objecttext/lexer.h"
#include "objecttext/numberread.h"
#include "objecttext/treesink.h"

namespace objecttext::detail {

// The grammar's sinks take what the rules read, in text order:
//   BeginBlock(header), then the block's entries, EndEntries(), its child
//   blocks, EndBlock();
//   Entry(key, value, at) for an entry whose value is no collection;
//   BeginCollection(key, at), then per item BeginItem(index), its entries,
//   EndItem(), and EndCollection() for one whose value is a collection.
// key is the entry's name; it and what value points to last until the step
// returns. at holds the places of the entry's tokens.

// The grammar: one function per rule, driving a sink.
class TParser {
 public:
  explicit TParser(TTextSource& source) : lex_(source) {}
  explicit TParser(std::string_view whole) : lex_(whole) {}

  TObjectTextNode Run() {
    Run(tree_);
    return tree_.TakeRoot();
  }

  // Hands the first object block to sink, as the protocol above says.
  template <class Sink>
  void Run(Sink& sink) {
    // Number conversions fail without knowing where; they always fail on
    // the current token, so that is their place.
    try {
      lex_.Next();
      ObjectBlock(sink, 0);
    } catch (rtl::EConvertError& e) {
      if (!e.Place()) e.SetPlace(TextPlace(lex_.Place()));
      throw;
    }
  }

 private:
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
  TNodeKind BlockKind();
  void Header(THeader& header);
  std::int64_t BracketNumber();
  std::optional<std::int32_t> ItemIndex();
  template <class Sink>
  bool PropertyEntry(Sink& sink, int depth);
  std::string_view EntryName(int depth);
  void Value(TEntryValue& value, int depth);
  void TreeValue(TObjectTextValue& tree, int depth);
  void StringJoin(TEntryValue& value);
  void JoinRest(TEntryValue& value, bool wide);
  void TakeString(bool& wide);
  TObjectTextValue IdentifierValue();
  TObjectTextValue FloatNumber();
  TObjectTextValue Set();
  void List(TObjectTextValue& tree, int depth);
  static void MakeTree(TObjectTextValue& slot, const TEntryValue& value);
  void ListEnd(TObjectTextValue& tree);
  static void MakeRoom(std::vector<TObjectTextValue>& values);
  TObjectTextValue Binary();
  template <class Sink>
  void Collection(Sink& sink, std::string_view key, const TEntryPlaces& at, int depth);
  template <class Sink>
  void CollectionHead(Sink& sink, std::string_view key, const TEntryPlaces& at, int depth);
  template <class Sink>
  void CollectionEnd(Sink& sink);
  TObjectTextValue CollectionValue(int depth);
  template <class Sink>
  void Item(Sink& sink, int depth);
  template <class Sink>
  bool ItemEntries(Sink& sink, int depth, bool head);
  template <class Sink>
  void OfferLines(Sink& sink);

  TLexer lex_;
  // The tree being built, or only the collections inside lists when a
  // caller's sink takes the rest.
  TTreeSink tree_;
  TScratch<TObjectTextValue> values_;
  // A string value's units as they are gathered, kept for the next one.
  std::string ansi_;
  std::u16string units_;
  // The names of entries read as strings, one per level: a collection inside
  // a list reads its entries while the list's entry still needs its name.
  // Each on the heap, so that it stays put as levels are added, and none
  // made for a text without such names.
  std::vector<std::unique_ptr<std::string>> names_;
  // Where an entry's other value is made, one for all entries, so that
  // none makes and frees one of its own. The entries of a collection inside
  // a list use it too, but are done with it before the list's own value is
  // made at it, and every sink's step is done with it before the next entry.
  TObjectTextValue entryTree_;
  // The entry PropertyEntry left, its value a collection.
  struct TLeftEntry {
    std::string_view Key;
    TEntryPlaces At;
  } left_;
};

// object block = ("object" | "inherited" | "inline") header {property entry} child blocks "end"
// child blocks = {object block}, until "end"
//
// The rules that recurse (this one, Collection, Item, Value and List) keep
// their frames small, so that nesting to the limit fits the stack
// docs/library.md gives: what a level does besides going deeper is in calls
// out of line, whose frames are gone before the next level begins.
template <class Sink>
void TParser::ObjectBlock(Sink& sink, int depth) {
  BlockHead(sink, depth);
  BlockEntries(sink, depth);
  while (!lex_.IsWord("end")) ObjectBlock(sink, depth + 1);
  sink.EndBlock();
  lex_.Next();  // past "end": the one token after it is scanned, no more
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
[[gnu::noinline, gnu::flatten]] void TParser::BlockEntries(Sink& sink, int depth) {
  for (;;) {
    OfferLines(sink);
    if (AtBlockWord()) break;
    if (!PropertyEntry(sink, depth)) Collection(sink, left_.Key, left_.At, depth);
  }
  sink.EndEntries();
}

// A sink that reads whole entry lines itself (TakeLines) is offered the
// text at the current token before each entry, when the text stays in
// memory; the lexer goes on after what it read, which the grammar would
// have read alike.
template <class Sink>
inline void TParser::OfferLines(Sink& sink) {
  if constexpr (requires { sink.TakeLines(std::string_view{}); }) {
    if (!lex_.Stays() || lex_.Kind != TTokenKind::Ident) return;
    if (const TTakenLines taken = sink.TakeLines(lex_.RestOfBlock()); taken.Feeds != 0)
      lex_.ResumeAfter(taken);
  }
}

// property entry = identifier {"." identifier} "=" value
//
// Most names are one identifier with "=" right after it, taken as it stands
// when the text stays where it is; the rest are read into a string. A
// collection value comes item by item: its entry is left in left_, false
// returned, for the caller to read it from a frame of its own (Collection).
// The loops that call this one inline have large frames, which the nesting
// of collections thus never stacks. Any other value is handed over whole.
template <class Sink>
inline bool TParser::PropertyEntry(Sink& sink, int depth) {
  TEntryPlaces at;
  at.Name = lex_.Place();
  const std::string_view key = lex_.Stays() && lex_.Kind == TTokenKind::Ident && lex_.SkipAssign()
                                   ? lex_.Taken().substr(0, MaxNameLength)
                                   : EntryName(depth);
  at.Value = lex_.Place();
  if (lex_.IsChar('<')) {
    left_ = {key, at};
    return false;
  }
  TEntryValue value(&entryTree_);
  Value(value, depth);
  sink.Entry(key, value, at);
  return true;
}

// value = string join | identifier value | integer | float | set | list | binary | collection
//
// A string of narrow tokens, an integer and a float without suffix are
// handed over as they were read; any other value is made at value's tree
// value (TreeValue). The next token is scanned before the sink takes it.
inline void TParser::Value(TEntryValue& value, int depth) {
  switch (lex_.Kind) {
    case TTokenKind::String:
      StringJoin(value);
      return;
    case TTokenKind::Integer:
      value.SetInteger(IntegerValue(lex_.Text));
      lex_.NextInline();
      return;
    case TTokenKind::Float:
      if (lex_.Suffix != 0) break;
      value.SetExtended(FloatValue(lex_.Text, lex_.Decimal));
      lex_.NextInline();
      return;
    default:
      break;
  }
  // Last, so that it may be a jump: its frame, not this one, is then the
  // one of each level of nested lists.
  TreeValue(value.Slot(), depth);
}

// string join = string {"+" string}
//
// The code page's bytes while every token is narrow; from the first wide
// one (an escape above 127), the whole string as UTF-16 code units, the
// narrow part converted, so that a Unicode string property gets every
// character. Most strings are one quoted run, whose inside is the value:
// over a text that stays, handed over as it stands unless a "+" follows.
inline void TParser::StringJoin(TEntryValue& value) {
  bool wide = false;
  if (lex_.Stays() && lex_.IsOneRun()) {
    const std::string_view run = lex_.RunValue();
    lex_.NextInline();
    if (!lex_.IsChar('+')) {
      value.SetAnsi(run);
      return;
    }
    ansi_.assign(run);
  } else {
    ansi_.clear();
    TakeString(wide);
    lex_.Next();
  }
  JoinRest(value, wide);
}

// collection = "<" {item} ">"
//
// key and at are taken before any item, which may leave entries of its own
// in left_. The sink's steps are out of line (CollectionHead, CollectionEnd,
// and ItemEntries for an item's), so that the frames of this rule and Item,
// one of each per level of nested collections, stay small.
template <class Sink>
[[gnu::noinline]] void TParser::Collection(Sink& sink, std::string_view key, const TEntryPlaces& at,
                                           int depth) {
  CollectionHead(sink, key, at, depth);
  while (!lex_.IsChar('>')) {
    if (!lex_.IsWord("item")) FailExpected("item");
    Item(sink, depth + 1);
  }
  CollectionEnd(sink);
}

template <class Sink>
[[gnu::noinline]] void TParser::CollectionHead(Sink& sink, std::string_view key,
                                               const TEntryPlaces& at, int depth) {
  CheckLevel(depth + 1);
  sink.BeginCollection(key, at);
  lex_.Next();
}

template <class Sink>
[[gnu::noinline]] void TParser::CollectionEnd(Sink& sink) {
  lex_.Next();
  sink.EndCollection();
}

// item = "item" ["[" integer "]"] {property entry} "end"
//
// Its entries are read in ItemEntries, up to the item's end or to one whose
// value is a collection, which is read from this small frame.
template <class Sink>
[[gnu::noinline]] void TParser::Item(Sink& sink, int depth) {
  if (ItemEntries(sink, depth, true)) return;
  do {
    Collection(sink, left_.Key, left_.At, depth);
  } while (!ItemEntries(sink, depth, false));
}

// An item's head when head is true, then its entries up to its "end"
// (true, past it) or to an entry left in left_ (false).
template <class Sink>
[[gnu::noinline, gnu::flatten]] bool TParser::ItemEntries(Sink& sink, int depth, bool head) {
  if (head) {
    lex_.Next();
    sink.BeginItem(lex_.IsChar('[') ? ItemIndex() : std::nullopt);
  }
  for (;;) {
    OfferLines(sink);
    if (lex_.IsWord("end")) break;
    if (!PropertyEntry(sink, depth)) return false;
  }
  sink.EndItem();
  lex_.Next();
  return true;
}

}  // namespace objecttext::detail
