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
  static constexpr bool kAnsiStrings = true;
  static constexpr bool kPlainNumbers = false;

  explicit TCallerSink(TObjectTextSink& sink) : sink_(sink) {}

  void BeginBlock(THeader& header) {
    sink_.BeginBlock(header.Kind, header.ObjectName, header.ClassName, header.At);
  }
  void EndEntries() {}
  void EndBlock() { sink_.EndBlock(); }
  void Entry(std::string& name, TObjectTextValue&& value, const TEntryPlaces& at) {
    sink_.Entry(name, std::move(value), at);
  }
  void StringEntry(std::string& name, std::string&& ansi, const TEntryPlaces& at) {
    sink_.StringEntry(name, std::move(ansi), at);
  }
  void BeginCollection(std::string& name, const TEntryPlaces& at) {
    sink_.BeginCollection(name, at);
  }
  void BeginItem() { sink_.BeginItem(); }
  void BeginItem(std::optional<std::int32_t>) { sink_.BeginItem(); }
  void EndItem() { sink_.EndItem(); }
  void EndCollection() { sink_.EndCollection(); }

 private:
  TObjectTextSink& sink_;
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

// The entry's name up to and past its "=".
void TParser::EntryName(std::string& name) {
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
}

// value = string join | identifier value | integer | float | set | list | binary | collection
TObjectTextValue TParser::Value(int depth) {
  switch (lex_.Kind) {
    case TTokenKind::String:
      return StringValue();
    case TTokenKind::Ident:
      return IdentifierValue();
    case TTokenKind::Integer:
      return IntegerNumber();
    case TTokenKind::Float:
      return FloatNumber();
    case TTokenKind::Char:
      switch (lex_.Char) {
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

// Out of line, as is every case of Value: its frame, one for each level of
// nested lists, holds nothing then.
[[gnu::noinline]] TObjectTextValue TParser::IntegerNumber() {
  auto value = TObjectTextValue::IntegerOf(IntegerValue(lex_.Text));
  lex_.Next();
  return value;
}

// A string join as a value: the code page's bytes while every token is
// narrow, from the first wide one on UTF-16 code units, as AnsiStringEntry
// gathers them; the value keeps them in one byte each where it can.
TObjectTextValue TParser::StringValue() {
  ansi_.clear();
  bool wide = false;
  auto take = [&] {
    if (lex_.Wide && !wide) {
      units_ = rtl::AnsiToUnicode(ansi_);
      wide = true;
    }
    if (wide)
      lex_.AppendUnits(units_);
    else
      lex_.AppendAnsi(ansi_);
  };
  // Most strings are one quoted run, whose inside is the value: made from it
  // as it stands, without gathering it first, unless a "+" follows.
  if (lex_.Stays() && lex_.IsOneRun()) {
    const std::string_view run = lex_.RunValue();
    lex_.Next();
    if (!lex_.IsChar('+')) return TObjectTextValue::AnsiString(run);
    ansi_.assign(run);
    StringJoinRest(take);
  } else {
    StringJoin(take);
  }
  return wide ? TObjectTextValue::String(units_) : TObjectTextValue::AnsiString(ansi_);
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
TObjectTextValue TParser::List(int depth) {
  CheckLevel(depth + 1);
  std::vector<TObjectTextValue>& values = values_.Open();
  lex_.Next();
  while (!lex_.IsChar(')')) {
    // Made where it stays, room made first: a value made in this frame and
    // moved in would take this frame's room at every level.
    if (values.size() == values.capacity()) MakeRoom(values);
    values.emplace_back(MadeInPlace([&] { return Value(depth + 1); }));
  }
  return ListEnd();
}

[[gnu::noinline]] void TParser::MakeRoom(std::vector<TObjectTextValue>& values) {
  values.reserve(std::max<std::size_t>(4, 2 * values.capacity()));
}

// The list of values gathered, past its ")"; out of line, so that a frame of
// the recursive rule List has no room for its vector.
[[gnu::noinline]] TObjectTextValue TParser::ListEnd() {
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

// A collection inside a list, which no sink takes item by item: built whole.
TObjectTextValue TParser::CollectionValue(int depth) {
  tree_.BeginHeld();
  Collection(tree_, nullptr, {}, {}, depth);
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
