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
#include "objecttext/grammar.h"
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

// Hands what the grammar reads to a caller's sink; the item index and the
// child position are not passed on.
class TCallerSink {
 public:
  explicit TCallerSink(TObjectTextSink& sink) : sink_(sink) {}

  void BeginBlock(THeader& header) {
    sink_.BeginBlock(header.Kind, header.ObjectName, header.ClassName, header.At);
  }
  void EndEntries() {}
  void EndBlock() { sink_.EndBlock(); }
  // A string of narrow tokens is the caller's StringEntry.
  void Entry(std::string_view key, const TEntryValue& value, const TEntryPlaces& at) {
    name_.assign(key);
    if (value.Form == TEntryValue::TForm::Ansi)
      sink_.StringEntry(name_, std::string(value.Ansi), at);
    else
      sink_.Entry(name_, value.Take(), at);
  }
  void BeginCollection(std::string_view key, const TEntryPlaces& at) {
    name_.assign(key);
    sink_.BeginCollection(name_, at);
  }
  void BeginItem(std::optional<std::int32_t>) { sink_.BeginItem(); }
  void EndItem() { sink_.EndItem(); }
  void EndCollection() { sink_.EndCollection(); }

 private:
  TObjectTextSink& sink_;
  std::string name_;  // the entry's, as the caller's sink takes it
};

}  // namespace

namespace detail {

TNodeKind TParser::BlockKind() {
  if (lex_.IsWord("object")) return TNodeKind::Object;
  if (lex_.IsWord("inherited")) return TNodeKind::Inherited;
  if (lex_.IsWord("inline")) return TNodeKind::Inline;
  Fail(rtl::Format(rtl::msg::Expected, {"OBJECT"}));
}

// header = identifier [":" identifier] ["[" integer "]"]
void TParser::Header(THeader& header) {
  header.At.ObjectName = header.At.ClassName = lex_.Place();
  std::string first = Identifier();
  if (lex_.IsChar(':')) {
    lex_.Next();
    header.ObjectName = std::move(first);
    header.At.ClassName = lex_.Place();
    header.ClassName = Identifier();
  } else {
    header.ClassName = std::move(first);
  }
  if (lex_.IsChar('[')) {
    std::int64_t pos = BracketNumber();
    if (pos >= 0 && pos <= INT32_MAX) header.ChildPos = static_cast<std::int32_t>(pos);
  }
}

// An item's bracket number as its index: none for -1 or beyond 32 bits.
std::optional<std::int32_t> TParser::ItemIndex() {
  const std::int64_t number = BracketNumber();
  if (number != -1 && number >= INT32_MIN && number <= INT32_MAX)
    return static_cast<std::int32_t>(number);
  return std::nullopt;
}

// bracket number = "[" integer "]"
std::int64_t TParser::BracketNumber() {
  lex_.Next();
  if (lex_.Kind != TTokenKind::Integer) Fail(rtl::msg::NumberExpected);
  std::int64_t value = IntegerValue(lex_.Text);
  lex_.Next();
  if (!lex_.IsChar(']')) Fail(rtl::Format(rtl::msg::CharExpected, {"]"}));
  lex_.Next();
  return value;
}

// The entry's name up to and past its "=", read into the name of its level.
std::string_view TParser::EntryName(int depth) {
  while (names_.size() <= static_cast<std::size_t>(depth))
    names_.push_back(std::make_unique<std::string>());
  std::string& name = *names_[static_cast<std::size_t>(depth)];
  if (lex_.Kind != TTokenKind::Ident) Fail(rtl::msg::IdentifierExpected);
  name.assign(lex_.Text.substr(0, MaxNameLength));  // Identifier, without a string of its own
  lex_.Next();
  while (lex_.IsChar('.')) {
    lex_.Next();
    if (lex_.Kind != TTokenKind::Ident) Fail(rtl::msg::IdentifierExpected);
    AppendName(name, ".");
    AppendName(name, lex_.Text);
    lex_.Next();
  }
  if (!lex_.IsChar('=')) Fail(rtl::Format(rtl::msg::CharExpected, {"="}));
  lex_.Next();
  return name;
}

// The alternatives of a value that make a tree value, made at tree.
void TParser::TreeValue(TObjectTextValue& tree, int depth) {
  switch (lex_.Kind) {
    case TTokenKind::Ident:
      tree = IdentifierValue();
      return;
    case TTokenKind::Float:
      tree = FloatNumber();
      return;
    case TTokenKind::Char:
      switch (lex_.Char) {
        case '[':
          tree = Set();
          return;
        case '(':
          List(tree, depth);
          return;
        case '{':
          tree = Binary();
          return;
        case '<':
          tree = CollectionValue(depth);
          return;
        default:
          break;
      }
      break;
    default:
      break;
  }
  Fail(rtl::msg::InvalidPropertyValue);
}

// The current string token's units, appended as StringJoin gathers them.
void TParser::TakeString(bool& wide) {
  if (lex_.Wide && !wide) {
    units_ = rtl::AnsiToUnicode(ansi_);
    wide = true;
  }
  if (wide)
    lex_.AppendUnits(units_);
  else
    lex_.AppendAnsi(ansi_);
}

// The {"+" string} of a string join, after the strings gathered so far.
void TParser::JoinRest(TEntryValue& value, bool wide) {
  while (lex_.IsChar('+')) {
    lex_.Next();
    if (lex_.Kind != TTokenKind::String) Fail(rtl::msg::StringExpected);
    TakeString(wide);
    lex_.Next();
  }
  if (wide)
    value.Slot() = TObjectTextValue::String(units_);
  else
    value.SetAnsi(ansi_);
}

// identifier value = identifier {"." identifier}, no blanks around the dots
TObjectTextValue TParser::IdentifierValue() {
  std::string name(lex_.Text);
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
  const TExtended number = FloatValue(lex_.Text, lex_.Decimal);
  // Made where it is returned; the token is still current for a failure.
  TObjectTextValue value = [&] {
    switch (lex_.Suffix) {
      case 's': {
        // The token's number itself rounded, not its extended value again.
        const float single = number.NearestSingle();
        if (std::isinf(single)) FailFloat(lex_.Text);
        return TObjectTextValue::Single(single);
      }
      case 'd': {
        const double date = number.ToDouble();
        if (std::isinf(date)) FailFloat(lex_.Text);
        return TObjectTextValue::Date(date);
      }
      case 'c': {
        std::int64_t count = 0;
        if (!ExtendedToCount(number, count)) FailFloat(lex_.Text);
        return TObjectTextValue::Currency(count);
      }
      default:
        return TObjectTextValue::Extended(number);
    }
  }();
  lex_.Next();
  return value;
}

// set = "[" [element {"," element}] "]", element = identifier | integer
TObjectTextValue TParser::Set() {
  std::vector<std::string> names;
  lex_.Next();
  if (!lex_.IsChar(']')) {
    for (;;) {
      if (lex_.Kind != TTokenKind::Ident && lex_.Kind != TTokenKind::Integer)
        Fail(rtl::msg::IdentifierExpected);
      names.push_back(CutName(lex_.Text));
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
void TParser::List(TObjectTextValue& tree, int depth) {
  CheckLevel(depth + 1);
  std::vector<TObjectTextValue>& values = values_.Open();
  lex_.Next();
  while (!lex_.IsChar(')')) {
    // Made where it stays, room made first: a value made in this frame and
    // moved in would take this frame's room at every level.
    if (values.size() == values.capacity()) MakeRoom(values);
    TEntryValue value(&values.emplace_back());
    Value(value, depth + 1);
    if (value.Form != TEntryValue::TForm::Tree) MakeTree(values.back(), value);
  }
  ListEnd(tree);
}

// A value handed over as read, made a tree value at slot; out of line, so
// that the frame of the recursive rule List has no room for it.
[[gnu::noinline]] void TParser::MakeTree(TObjectTextValue& slot, const TEntryValue& value) {
  slot = value.Take();
}

[[gnu::noinline]] void TParser::MakeRoom(std::vector<TObjectTextValue>& values) {
  values.reserve(std::max<std::size_t>(4, 2 * values.capacity()));
}

// The list of values gathered, made at tree, past its ")"; out of line, so
// that a frame of the recursive rule List has no room for its vector.
[[gnu::noinline]] void TParser::ListEnd(TObjectTextValue& tree) {
  lex_.Next();
  std::vector<TObjectTextValue> list;
  values_.Close(list);
  tree = TObjectTextValue::List(std::move(list));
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

// A collection inside a list, which no sink takes item by item: built whole.
TObjectTextValue TParser::CollectionValue(int depth) {
  tree_.BeginHeld();
  Collection(tree_, {}, {}, depth);
  return tree_.EndHeld();
}

}  // namespace detail

using detail::TParser;

TObjectTextNode ParseObjectText(std::string_view text) {
  TParser parser(text);
  return parser.Run();
}

void ParseObjectText(std::string_view text, TObjectTextSink& sink) {
  TParser parser(text);
  TCallerSink caller(sink);
  parser.Run(caller);
}

TObjectTextNode ParseObjectText(TTextSource& source) {
  TParser parser(source);
  return parser.Run();
}

void ParseObjectText(TTextSource& source, TObjectTextSink& sink) {
  TParser parser(source);
  TCallerSink caller(sink);
  parser.Run(caller);
}

}  // namespace objecttext
