#include <objecttext/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

#include "objecttext/extendedmath.h"
#include "objecttext/lexer.h"
#include "objecttext/numberread.h"

namespace objecttext {

std::size_t TStringSource::Read(char* buffer, std::size_t size) {
  std::size_t n = std::min(size, text_.size());
  if (n == 0) return 0;  // an empty view may have no data pointer at all
  std::memcpy(buffer, text_.data(), n);
  text_.remove_prefix(n);
  return n;
}

namespace {

using namespace detail;

// Appends to a name without letting it grow past the longest name the tree holds.
void AppendName(std::string& name, std::string_view part) {
  if (name.size() < MaxNameLength) name.append(part.substr(0, MaxNameLength - name.size()));
}

std::string CutName(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), MaxNameLength)));
}

// Lists of entries, items, values and blocks are collected in scratch vectors,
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

// A block's header as the grammar reads it, before any sink takes it.
struct THeader {
  TNodeKind Kind = TNodeKind::Object;
  std::string ObjectName;
  std::string ClassName;
  std::optional<std::int32_t> ChildPos;
};

// The grammar's sinks take what the rules read, in text order:
//   BeginBlock(header), then the block's entries, EndEntries(), its child
//   blocks, EndBlock();
//   Entry(name, value) for an entry, or, when kAnsiStrings, StringEntry(name,
//   bytes) for one whose value is a string;
//   BeginCollection(name), then per item BeginItem(index), its entries,
//   EndItem(), and EndCollection() for an entry whose value is a collection.
// A sink may take the strings it is handed.

// Builds the tree: every list is collected in a scratch vector and moved at
// exact size into its place once complete.
class TTreeSink {
 public:
  static constexpr bool kAnsiStrings = false;

  TObjectTextNode TakeRoot() { return std::move(root_); }

  void BeginBlock(THeader& header) {
    TObjectTextNode& node = open_.empty() ? root_ : nodes_.Top().emplace_back();
    node.Kind = header.Kind;
    node.ObjectName = std::move(header.ObjectName);
    node.ClassName = std::move(header.ClassName);
    node.ChildPos = header.ChildPos;
    open_.push_back(&node);
    properties_.Open();
  }
  void EndEntries() {
    properties_.Close(open_.back()->Properties);
    nodes_.Open();
  }
  void EndBlock() {
    nodes_.Close(open_.back()->Children);
    open_.pop_back();
  }

  void Entry(std::string& name, TObjectTextValue&& value) {
    properties_.Top().emplace_back(std::move(name), std::move(value));
  }

  void BeginCollection(std::string& name) {
    properties_.Top().emplace_back().Name = std::move(name);
    items_.Open();
  }
  void BeginItem(std::optional<std::int32_t> index) {
    items_.Top().emplace_back().Index = index;
    properties_.Open();
  }
  void EndItem() { properties_.Close(items_.Top().back().Properties); }
  void EndCollection() {
    std::vector<TObjectTextItem> items;
    items_.Close(items);
    properties_.Top().back().Value = TObjectTextValue::Collection(std::move(items));
  }

  // A collection that is a value of a list rather than of an entry: built as
  // the one entry of a list of its own, then taken out of it.
  void BeginHeld() { properties_.Open(); }
  TObjectTextValue EndHeld() {
    TObjectTextValue value = std::move(properties_.Top().back().Value);
    properties_.Drop();
    return value;
  }

 private:
  TObjectTextNode root_;
  std::vector<TObjectTextNode*> open_;  // the blocks begun and not ended, innermost last
  TScratch<TObjectTextProperty> properties_;
  TScratch<TObjectTextItem> items_;
  TScratch<TObjectTextNode> nodes_;
};

// Hands what the grammar reads to a caller's sink; the item index and the
// child position are not passed on.
class TCallerSink {
 public:
  static constexpr bool kAnsiStrings = true;

  explicit TCallerSink(TObjectTextSink& sink) : sink_(sink) {}

  void BeginBlock(THeader& header) {
    sink_.BeginBlock(header.Kind, header.ObjectName, header.ClassName);
  }
  void EndEntries() {}
  void EndBlock() { sink_.EndBlock(); }
  void Entry(std::string& name, TObjectTextValue&& value) { sink_.Entry(name, std::move(value)); }
  void StringEntry(std::string& name, std::string&& ansi) {
    sink_.StringEntry(name, std::move(ansi));
  }
  void BeginCollection(std::string& name) { sink_.BeginCollection(name); }
  void BeginItem(std::optional<std::int32_t>) { sink_.BeginItem(); }
  void EndItem() { sink_.EndItem(); }
  void EndCollection() { sink_.EndCollection(); }

 private:
  TObjectTextSink& sink_;
};

// The grammar: one function per rule, driving a sink.
class TParser {
 public:
  explicit TParser(TTextSource& source) : lex_(source) {}
  explicit TParser(std::string_view whole) : lex_(whole) {}

  TObjectTextNode Run() {
    lex_.Next();
    ObjectBlock(tree_, 0);
    return tree_.TakeRoot();
  }

  void Run(TObjectTextSink& sink) {
    TCallerSink caller(sink);
    lex_.Next();
    ObjectBlock(caller, 0);
  }

 private:
  [[noreturn]] void Fail(std::string_view text) { FailSyntax(text, lex_.line); }

  // The current token opens a block, list or collection at this level.
  void CheckLevel(int level) {
    if (level > MaxNestingDepth)
      Fail(rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}));
  }

  std::string Identifier() {
    if (lex_.kind != TTokenKind::Ident) Fail(rtl::msg::IdentifierExpected);
    std::string name = CutName(lex_.text);
    lex_.Next();
    return name;
  }

  bool AtBlockWord() const {
    return lex_.IsWord("end") || lex_.IsWord("object") || lex_.IsWord("inherited") ||
           lex_.IsWord("inline");
  }

  template <class Sink>
  void ObjectBlock(Sink& sink, int depth);
  TNodeKind BlockKind();
  void Header(THeader& header);
  std::int64_t BracketNumber();
  template <class Sink>
  void PropertyEntry(Sink& sink, int depth);
  void EntryName(std::string& name);
  TObjectTextValue Value(int depth);
  template <class Take>
  void StringJoin(Take take);
  TObjectTextValue UnitsString();
  std::string AnsiString();
  TObjectTextValue IdentifierValue();
  TObjectTextValue FloatNumber();
  TObjectTextValue Set();
  TObjectTextValue List(int depth);
  TObjectTextValue Binary();
  template <class Sink>
  void Collection(Sink& sink, std::string& name, int depth);
  TObjectTextValue CollectionValue(int depth);
  template <class Sink>
  void Item(Sink& sink, int depth);
  template <class Sink>
  void ChildBlocks(Sink& sink, int depth);

  TLexer lex_;
  // The tree being built, or only the collections inside lists when a
  // caller's sink takes the rest.
  TTreeSink tree_;
  TScratch<TObjectTextValue> values_;
};

// object block = ("object" | "inherited" | "inline") header {property entry} child blocks "end"
template <class Sink>
void TParser::ObjectBlock(Sink& sink, int depth) {
  THeader header;
  header.Kind = BlockKind();
  CheckLevel(depth);
  lex_.Next();
  Header(header);
  sink.BeginBlock(header);
  while (!AtBlockWord()) PropertyEntry(sink, depth);
  sink.EndEntries();
  ChildBlocks(sink, depth);
  sink.EndBlock();
  lex_.Next();  // past "end": the one token after it is scanned, no more
}

TNodeKind TParser::BlockKind() {
  if (lex_.IsWord("object")) return TNodeKind::Object;
  if (lex_.IsWord("inherited")) return TNodeKind::Inherited;
  if (lex_.IsWord("inline")) return TNodeKind::Inline;
  Fail(rtl::Format(rtl::msg::Expected, {"OBJECT"}));
}

// header = identifier [":" identifier] ["[" integer "]"]
void TParser::Header(THeader& header) {
  std::string first = Identifier();
  if (lex_.IsChar(':')) {
    lex_.Next();
    header.ObjectName = std::move(first);
    header.ClassName = Identifier();
  } else {
    header.ClassName = std::move(first);
  }
  if (lex_.IsChar('[')) {
    std::int64_t pos = BracketNumber();
    if (pos >= 0 && pos <= INT32_MAX) header.ChildPos = static_cast<std::int32_t>(pos);
  }
}

// bracket number = "[" integer "]"
std::int64_t TParser::BracketNumber() {
  lex_.Next();
  if (lex_.kind != TTokenKind::Integer) Fail(rtl::msg::NumberExpected);
  std::int64_t value = IntegerValue(lex_.text);
  lex_.Next();
  if (!lex_.IsChar(']')) Fail(rtl::Format(rtl::msg::CharExpected, {"]"}));
  lex_.Next();
  return value;
}

// property entry = identifier {"." identifier} "=" value
template <class Sink>
void TParser::PropertyEntry(Sink& sink, int depth) {
  std::string name;
  EntryName(name);
  // A collection comes item by item, and a string in the form the sink takes.
  if (lex_.IsChar('<')) {
    Collection(sink, name, depth);
    return;
  }
  if constexpr (Sink::kAnsiStrings) {
    if (lex_.kind == TTokenKind::String) {
      sink.StringEntry(name, AnsiString());
      return;
    }
  }
  sink.Entry(name, Value(depth));
}

// The entry's name up to and past its "=".
void TParser::EntryName(std::string& name) {
  name = Identifier();
  while (lex_.IsChar('.')) {
    lex_.Next();
    if (lex_.kind != TTokenKind::Ident) Fail(rtl::msg::IdentifierExpected);
    AppendName(name, ".");
    AppendName(name, lex_.text);
    lex_.Next();
  }
  if (!lex_.IsChar('=')) Fail(rtl::Format(rtl::msg::CharExpected, {"="}));
  lex_.Next();
}

// value = string join | identifier value | integer | float | set | list | binary | collection
TObjectTextValue TParser::Value(int depth) {
  switch (lex_.kind) {
    case TTokenKind::String:
      return UnitsString();
    case TTokenKind::Ident:
      return IdentifierValue();
    case TTokenKind::Integer: {
      auto value = TObjectTextValue::IntegerOf(IntegerValue(lex_.text));
      lex_.Next();
      return value;
    }
    case TTokenKind::Float:
      return FloatNumber();
    case TTokenKind::Char:
      switch (lex_.ch) {
        case '[':
          return Set();
        case '(':
          return List(depth);
        case '{':
          return Binary();
        case '<':
          return CollectionValue(depth);
        default:
          break;
      }
      break;
    case TTokenKind::End:
      break;
  }
  Fail(rtl::msg::InvalidPropertyValue);
}

// string join = string {"+" string}; take() collects the current string token
template <class Take>
void TParser::StringJoin(Take take) {
  take();
  lex_.Next();
  while (lex_.IsChar('+')) {
    lex_.Next();
    if (lex_.kind != TTokenKind::String) Fail(rtl::msg::StringExpected);
    take();
    lex_.Next();
  }
}

// A string join as a value: its UTF-16 code units.
TObjectTextValue TParser::UnitsString() {
  std::u16string joined;
  StringJoin([&] { lex_.AppendUnits(joined); });
  return TObjectTextValue::String(std::move(joined));
}

// A string join as the code page's bytes, the form a string property takes:
// the bytes of narrow tokens as they stand, the units of wide ones converted
// (together, so that a surrogate pair split over two tokens is still one
// character).
std::string TParser::AnsiString() {
  std::string ansi;
  std::u16string wideUnits;
  StringJoin([&] {
    if (lex_.wide) {
      lex_.AppendUnits(wideUnits);
      return;
    }
    if (!wideUnits.empty()) {
      ansi += rtl::UnicodeToAnsi(wideUnits);
      wideUnits.clear();
    }
    lex_.AppendAnsi(ansi);
  });
  if (!wideUnits.empty()) ansi += rtl::UnicodeToAnsi(wideUnits);
  return ansi;
}

// identifier value = identifier {"." identifier}, no blanks around the dots
TObjectTextValue TParser::IdentifierValue() {
  std::string name(lex_.text);
  bool dotted = false;
  while (lex_.Peek() == '.') {
    lex_.Skip();
    if (!IsIdentStart(lex_.Peek())) FailSyntax(rtl::msg::IdentifierExpected, lex_.Line());
    name += '.';
    lex_.TakeIdentifier(name);
    dotted = true;
  }
  lex_.Next();
  if (!dotted) {
    if (rtl::SameText(name, "False")) return TObjectTextValue::Word(TValueKind::False);
    if (rtl::SameText(name, "True")) return TObjectTextValue::Word(TValueKind::True);
    if (rtl::SameText(name, "nil")) return TObjectTextValue::Word(TValueKind::Nil);
    if (rtl::SameText(name, "Null")) return TObjectTextValue::Word(TValueKind::Null);
  }
  if (name.size() > MaxNameLength) name.resize(MaxNameLength);
  return TObjectTextValue::Ident(std::move(name));
}

// float = number [suffix]: extended without suffix, s single, d date, c currency
TObjectTextValue TParser::FloatNumber() {
  const TExtended number = FloatValue(lex_.text);
  TObjectTextValue value;
  switch (lex_.suffix) {
    case 's': {
      const float single = number.ToSingle();
      if (std::isinf(single)) FailFloat(lex_.text);
      value = TObjectTextValue::Single(single);
      break;
    }
    case 'd': {
      const double date = number.ToDouble();
      if (std::isinf(date)) FailFloat(lex_.text);
      value = TObjectTextValue::Date(date);
      break;
    }
    case 'c': {
      std::int64_t count = 0;
      if (!ExtendedToCount(number, count)) FailFloat(lex_.text);
      value = TObjectTextValue::Currency(count);
      break;
    }
    default:
      value = TObjectTextValue::Extended(number);
      break;
  }
  lex_.Next();
  return value;
}

// set = "[" [element {"," element}] "]", element = identifier | integer
TObjectTextValue TParser::Set() {
  std::vector<std::string> names;
  lex_.Next();
  if (!lex_.IsChar(']')) {
    for (;;) {
      if (lex_.kind != TTokenKind::Ident && lex_.kind != TTokenKind::Integer)
        Fail(rtl::msg::IdentifierExpected);
      names.push_back(CutName(lex_.text));
      lex_.Next();
      if (lex_.IsChar(']')) break;
      if (!lex_.IsChar(',')) Fail(rtl::Format(rtl::msg::CharExpected, {","}));
      lex_.Next();
    }
  }
  lex_.Next();
  return TObjectTextValue::Set(std::move(names));
}

// list = "(" {value} ")"
TObjectTextValue TParser::List(int depth) {
  CheckLevel(depth + 1);
  std::vector<TObjectTextValue>& values = values_.Open();
  lex_.Next();
  while (!lex_.IsChar(')')) values.push_back(Value(depth + 1));
  lex_.Next();
  std::vector<TObjectTextValue> list;
  values_.Close(list);
  return TObjectTextValue::List(std::move(list));
}

// binary = "{" {hex digit hex digit} "}", blanks only between the pairs
TObjectTextValue TParser::Binary() {
  std::vector<std::uint8_t> bytes;
  for (;;) {
    int c = lex_.SkipBlanks();
    if (c == '}') break;
    int high = HexValue(c);
    if (high < 0) FailSyntax(rtl::msg::InvalidBinary, lex_.Line());
    lex_.Skip();
    int low = HexValue(lex_.Peek());
    if (low < 0) FailSyntax(rtl::msg::InvalidBinary, lex_.Line());
    lex_.Skip();
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  lex_.Skip();
  lex_.Next();
  return TObjectTextValue::Binary(std::move(bytes));
}

// collection = "<" {item} ">"
template <class Sink>
void TParser::Collection(Sink& sink, std::string& name, int depth) {
  CheckLevel(depth + 1);
  sink.BeginCollection(name);
  lex_.Next();
  while (!lex_.IsChar('>')) {
    if (!lex_.IsWord("item")) Fail(rtl::Format(rtl::msg::Expected, {"item"}));
    Item(sink, depth + 1);
  }
  lex_.Next();
  sink.EndCollection();
}

// A collection inside a list, which no sink takes item by item: built whole.
TObjectTextValue TParser::CollectionValue(int depth) {
  tree_.BeginHeld();
  std::string none;
  Collection(tree_, none, depth);
  return tree_.EndHeld();
}

// item = "item" ["[" integer "]"] {property entry} "end"
template <class Sink>
void TParser::Item(Sink& sink, int depth) {
  lex_.Next();
  std::optional<std::int32_t> index;
  if (lex_.IsChar('[')) {
    std::int64_t number = BracketNumber();
    if (number != -1 && number >= INT32_MIN && number <= INT32_MAX)
      index = static_cast<std::int32_t>(number);
  }
  sink.BeginItem(index);
  while (!lex_.IsWord("end")) PropertyEntry(sink, depth);
  sink.EndItem();
  lex_.Next();
}

// child blocks = {object block}, until "end"
template <class Sink>
void TParser::ChildBlocks(Sink& sink, int depth) {
  while (!lex_.IsWord("end")) ObjectBlock(sink, depth + 1);
}

}  // namespace

TObjectTextNode ParseObjectText(std::string_view text) {
  TParser parser(text);
  return parser.Run();
}

void ParseObjectText(std::string_view text, TObjectTextSink& sink) {
  TParser parser(text);
  parser.Run(sink);
}

TObjectTextNode ParseObjectText(TTextSource& source) {
  TParser parser(source);
  return parser.Run();
}

void ParseObjectText(TTextSource& source, TObjectTextSink& sink) {
  TParser parser(source);
  parser.Run(sink);
}

}  // namespace objecttext
