#include <objecttext/parser.h>

#include <algorithm>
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
    return vectors_[open_++];
  }
  // Moves the innermost open list into list at exact size; its scratch is
  // kept for the next.
  [[gnu::noinline]] void Close(std::vector<T>& list) {
    std::vector<T>& scratch = vectors_[--open_];
    list.assign(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
    scratch.clear();
    // A huge list's room is handed back rather than held to the end of the parse.
    if (scratch.capacity() > kKeptCapacity) std::vector<T>().swap(scratch);
  }

 private:
  static constexpr std::size_t kKeptCapacity = 1024;
  std::deque<std::vector<T>> vectors_;  // a deque: open vectors stay put as it grows
  std::size_t open_ = 0;
};

class TParser {
 public:
  explicit TParser(TTextSource& source) : lex_(source) {}

  TObjectTextNode Run() {
    TObjectTextNode root;
    Placed([&] {
      lex_.Next();
      ObjectBlock(root, 0);
    });
    return root;
  }

  void Run(TObjectTextSink& sink) {
    sink_ = &sink;
    Placed([&] {
      lex_.Next();
      StreamBlock(0);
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

  void ObjectBlock(TObjectTextNode& node, int depth);
  TNodeKind BlockKind();
  void Header(TObjectTextNode& node, THeaderPlaces& at);
  std::int64_t BracketNumber();
  void PropertyEntry(std::vector<TObjectTextProperty>& properties, int depth);
  void EntryName(std::string& name);
  TObjectTextValue Value(int depth);
  TObjectTextValue StringJoin();
  TObjectTextValue IdentifierValue();
  TObjectTextValue FloatNumber();
  TObjectTextValue Set();
  TObjectTextValue List(int depth);
  TObjectTextValue Binary();
  TObjectTextValue Collection(int depth);
  void Item(TObjectTextItem& item, int depth);
  void ChildBlocks(TObjectTextNode& node, int depth);

  // The same rules handing their results to sink_ as they go.
  void StreamBlock(int depth);
  void StreamEntry(int depth);
  void StreamString(const std::string& name, const TEntryPlaces& at);
  void StreamCollection(const std::string& name, const TEntryPlaces& at, int depth);
  void StreamItem(int depth);

  TLexer lex_;
  TObjectTextSink* sink_ = nullptr;
  TScratch<TObjectTextProperty> properties_;
  TScratch<TObjectTextValue> values_;
  TScratch<TObjectTextItem> items_;
  TScratch<TObjectTextNode> nodes_;
};

// object block = ("object" | "inherited" | "inline") header {property entry} child blocks "end"
void TParser::ObjectBlock(TObjectTextNode& node, int depth) {
  node.Kind = BlockKind();
  CheckLevel(depth);
  lex_.Next();
  THeaderPlaces at;
  Header(node, at);
  std::vector<TObjectTextProperty>& properties = properties_.Open();
  while (!AtBlockWord()) PropertyEntry(properties, depth);
  properties_.Close(node.Properties);
  ChildBlocks(node, depth);
  lex_.Next();  // past "end": the one token after it is scanned, no more
}

TNodeKind TParser::BlockKind() {
  if (lex_.IsWord("object")) return TNodeKind::Object;
  if (lex_.IsWord("inherited")) return TNodeKind::Inherited;
  if (lex_.IsWord("inline")) return TNodeKind::Inline;
  Fail(rtl::Format(rtl::msg::Expected, {"OBJECT"}));
}

// header = identifier [":" identifier] ["[" integer "]"]
void TParser::Header(TObjectTextNode& node, THeaderPlaces& at) {
  at.ObjectName = at.ClassName = lex_.Place();
  std::string first = Identifier();
  if (lex_.IsChar(':')) {
    lex_.Next();
    node.ObjectName = std::move(first);
    at.ClassName = lex_.Place();
    node.ClassName = Identifier();
  } else {
    node.ClassName = std::move(first);
  }
  if (lex_.IsChar('[')) {
    std::int64_t pos = BracketNumber();
    if (pos >= 0 && pos <= INT32_MAX) node.ChildPos = static_cast<std::int32_t>(pos);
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
void TParser::PropertyEntry(std::vector<TObjectTextProperty>& properties, int depth) {
  // Built in place: only this rule adds to this list (values nested in it
  // collect into scratch lists of their own), so the reference stays valid.
  TObjectTextProperty& property = properties.emplace_back();
  EntryName(property.Name);
  property.Value = Value(depth);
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
      return StringJoin();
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
          return Collection(depth);
        default:
          break;
      }
      break;
    case TTokenKind::End:
      break;
  }
  Fail(rtl::msg::InvalidPropertyValue);
}

// string join = string {"+" string}
TObjectTextValue TParser::StringJoin() {
  std::u16string joined;
  lex_.AppendUnits(joined);
  lex_.Next();
  while (lex_.IsChar('+')) {
    lex_.Next();
    if (lex_.kind != TTokenKind::String) Fail(rtl::msg::StringExpected);
    lex_.AppendUnits(joined);
    lex_.Next();
  }
  return TObjectTextValue::String(std::move(joined));
}

// string join, handed over as the code page's bytes, the form a string
// property takes: the bytes of narrow tokens as they stand, the units of
// wide ones converted (together, so that a surrogate pair split over two
// tokens is still one character).
void TParser::StreamString(const std::string& name, const TEntryPlaces& at) {
  std::string ansi;
  std::u16string wideUnits;
  auto take = [&] {
    if (lex_.wide) {
      lex_.AppendUnits(wideUnits);
      return;
    }
    if (!wideUnits.empty()) {
      ansi += rtl::UnicodeToAnsi(wideUnits);
      wideUnits.clear();
    }
    lex_.AppendAnsi(ansi);
  };
  take();
  lex_.Next();
  while (lex_.IsChar('+')) {
    lex_.Next();
    if (lex_.kind != TTokenKind::String) Fail(rtl::msg::StringExpected);
    take();
    lex_.Next();
  }
  if (!wideUnits.empty()) ansi += rtl::UnicodeToAnsi(wideUnits);
  sink_->StringEntry(name, std::move(ansi), at);
}

// identifier value = identifier {"." identifier}, no blanks around the dots
TObjectTextValue TParser::IdentifierValue() {
  std::string name(lex_.text);
  bool dotted = false;
  while (lex_.Peek() == '.') {
    lex_.Skip();
    if (!IsIdentStart(lex_.Peek())) FailSyntax(rtl::msg::IdentifierExpected, lex_.RawPlace());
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
  long double number = FloatValue(lex_.text);
  TObjectTextValue value;
  switch (lex_.suffix) {
    case 's': {
      std::optional<float> single = Narrow<float>(number);
      if (!single) FailFloat(lex_.text);
      value = TObjectTextValue::Single(*single);
      break;
    }
    case 'd': {
      std::optional<double> date = Narrow<double>(number);
      if (!date) FailFloat(lex_.text);
      value = TObjectTextValue::Date(*date);
      break;
    }
    case 'c': {
      long double count = RoundHalfEven(number);
      if (!(count >= -0x1p63L && count < 0x1p63L)) FailFloat(lex_.text);
      value = TObjectTextValue::Currency(static_cast<std::int64_t>(count));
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
    if (high < 0) FailSyntax(rtl::msg::InvalidBinary, lex_.RawPlace());
    lex_.Skip();
    int low = HexValue(lex_.Peek());
    if (low < 0) FailSyntax(rtl::msg::InvalidBinary, lex_.RawPlace());
    lex_.Skip();
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  lex_.Skip();
  lex_.Next();
  return TObjectTextValue::Binary(std::move(bytes));
}

// collection = "<" {item} ">"
TObjectTextValue TParser::Collection(int depth) {
  CheckLevel(depth + 1);
  std::vector<TObjectTextItem>& items = items_.Open();
  lex_.Next();
  while (!lex_.IsChar('>')) {
    if (!lex_.IsWord("item")) Fail(rtl::Format(rtl::msg::Expected, {"item"}));
    Item(items.emplace_back(), depth + 1);
  }
  lex_.Next();
  std::vector<TObjectTextItem> collection;
  items_.Close(collection);
  return TObjectTextValue::Collection(std::move(collection));
}

// item = "item" ["[" integer "]"] {property entry} "end"
void TParser::Item(TObjectTextItem& item, int depth) {
  lex_.Next();
  if (lex_.IsChar('[')) {
    std::int64_t index = BracketNumber();
    if (index != -1 && index >= INT32_MIN && index <= INT32_MAX)
      item.Index = static_cast<std::int32_t>(index);
  }
  std::vector<TObjectTextProperty>& properties = properties_.Open();
  while (!lex_.IsWord("end")) PropertyEntry(properties, depth);
  properties_.Close(item.Properties);
  lex_.Next();
}

// child blocks = {object block}, until "end"
void TParser::ChildBlocks(TObjectTextNode& node, int depth) {
  std::vector<TObjectTextNode>& children = nodes_.Open();
  while (!lex_.IsWord("end")) ObjectBlock(children.emplace_back(), depth + 1);
  nodes_.Close(node.Children);
}

// object block, handed to the sink
void TParser::StreamBlock(int depth) {
  TObjectTextNode header;
  header.Kind = BlockKind();
  CheckLevel(depth);
  lex_.Next();
  THeaderPlaces at;
  Header(header, at);
  sink_->BeginBlock(header.Kind, header.ObjectName, header.ClassName, at);
  while (!AtBlockWord()) StreamEntry(depth);
  while (!lex_.IsWord("end")) StreamBlock(depth + 1);
  sink_->EndBlock();
  lex_.Next();
}

// property entry, handed to the sink; a collection value item by item
void TParser::StreamEntry(int depth) {
  std::string name;
  TEntryPlaces at;
  at.Name = lex_.Place();
  EntryName(name);
  at.Value = lex_.Place();
  if (lex_.IsChar('<'))
    StreamCollection(name, at, depth);
  else if (lex_.kind == TTokenKind::String)
    StreamString(name, at);
  else
    sink_->Entry(name, Value(depth), at);
}

// collection, handed to the sink
void TParser::StreamCollection(const std::string& name, const TEntryPlaces& at, int depth) {
  CheckLevel(depth + 1);
  sink_->BeginCollection(name, at);
  lex_.Next();
  while (!lex_.IsChar('>')) {
    if (!lex_.IsWord("item")) Fail(rtl::Format(rtl::msg::Expected, {"item"}));
    StreamItem(depth + 1);
  }
  lex_.Next();
  sink_->EndCollection();
}

// item, handed to the sink; its index is not passed on
void TParser::StreamItem(int depth) {
  lex_.Next();
  if (lex_.IsChar('[')) BracketNumber();
  sink_->BeginItem();
  while (!lex_.IsWord("end")) StreamEntry(depth);
  sink_->EndItem();
  lex_.Next();
}

}  // namespace

TObjectTextNode ParseObjectText(std::string_view text) {
  TStringSource source(text);
  return ParseObjectText(source);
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
