#include <objecttext/parser.h>

#include <locale.h>
#include <stdlib.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

namespace objecttext {

std::size_t TStringSource::Read(char* buffer, std::size_t size) {
  std::size_t n = std::min(size, text_.size());
  if (n == 0) return 0;  // an empty view may have no data pointer at all
  std::memcpy(buffer, text_.data(), n);
  text_.remove_prefix(n);
  return n;
}

namespace {

// The text is taken in blocks of at most this many characters, each cut back
// to end just after a line feed, so that a line never straddles two blocks.
constexpr std::size_t kBlockSize = 4096;

// What Peek returns at the end of a block or of the input.
constexpr int kNone = -1;

constexpr bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsIdentStart(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
constexpr bool IsIdentChar(int c) {
  return IsIdentStart(c) || IsDigit(c);
}
// What the lexer's inner loops ask of a character, one table lookup each.
enum : std::uint8_t {
  kIdentChar = 1,  // letter, digit or "_"
  kQuoteStop = 2,  // ends a quoted run: the quote, CR, LF or code 0
};
constexpr auto kCharClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (IsIdentChar(c)) table[static_cast<std::size_t>(c)] |= kIdentChar;
    if (c == '\'' || c == '\r' || c == '\n' || c == 0)
      table[static_cast<std::size_t>(c)] |= kQuoteStop;
  }
  return table;
}();
bool Is(char c, std::uint8_t what) {
  return (kCharClass[static_cast<unsigned char>(c)] & what) != 0;
}

int HexValue(int c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

rtl::TTextPlace TextPlace(TTokenPlace at) {
  rtl::TTextPlace place;
  place.Line = at.Line;
  place.Column = at.Column;
  return place;
}

[[noreturn]] void FailSyntax(std::string_view text, TTokenPlace at) {
  rtl::EParserError failure(rtl::Format(rtl::msg::ParseError, {text, std::int64_t{at.Line}}));
  failure.SetPlace(TextPlace(at));
  throw failure;
}

[[noreturn]] void FailFloat(std::string_view text) {
  throw rtl::EConvertError(rtl::Format(rtl::msg::InvalidFloat, {text}));
}

// Appends to a name without letting it grow past the longest name the tree holds.
void AppendName(std::string& name, std::string_view part) {
  if (name.size() < MaxNameLength) name.append(part.substr(0, MaxNameLength - name.size()));
}

std::string CutName(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), MaxNameLength)));
}

// ---- numbers ----

// The value of an integer token: decimal with an optional "-", or "$" and at
// most 16 hexadecimal digits as a two's-complement pattern.
std::int64_t IntegerValue(std::string_view text) {
  bool ok = false;
  std::int64_t value = 0;
  if (!text.empty() && text[0] == '$') {
    std::string_view digits = text.substr(1);
    std::uint64_t bits = 0;
    if (!digits.empty() && digits.size() <= 16) {
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
      ok = ec == std::errc() && end == digits.data() + digits.size();
      value = static_cast<std::int64_t>(bits);
    }
  } else {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    ok = ec == std::errc() && end == text.data() + text.size();
  }
  if (!ok) throw rtl::EConvertError(rtl::Format(rtl::msg::InvalidInteger, {text}));
  return value;
}

std::errc ToLongDouble(const std::string& number, long double& out) {
  return std::from_chars(number.data(), number.data() + number.size(), out).ec;
}

// The correctly rounded value of a number too small for the normal range.
long double UnderflowedValue(const std::string& number) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (!cLocale) throw std::bad_alloc();
  return strtold_l(number.c_str(), nullptr, cLocale);
}

// Powers of ten up to the largest one a long double holds exactly: 5^27 needs
// 63 bits, so 10^27 fits the 64-bit significand.
constexpr int kMaxExactPower = 27;
constexpr auto kExactPowers = [] {
  std::array<long double, kMaxExactPower + 1> powers{};
  long double p = 1;
  for (long double& v : powers) {
    v = p;
    p *= 10;
  }
  return powers;
}();

// The value of digits times 10 to exponent when the significant digits fit 64
// bits and the power of ten is exact: then one multiplication or division,
// rounded once to nearest, is the correctly rounded value, the same as the
// general conversion gives, at a fraction of its cost. Nothing otherwise.
std::optional<long double> ExactValue(std::string_view whole, std::string_view fraction,
                                      std::int64_t exponent) {
  std::uint64_t digits = 0;
  int significant = 0;
  auto take = [&](std::string_view part) {
    for (char c : part) {
      if (significant == 0 && c == '0') continue;
      if (++significant > 19) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  if (!take(whole) || !take(fraction)) return std::nullopt;
  std::int64_t k = exponent - static_cast<std::int64_t>(fraction.size());
  if (k < -kMaxExactPower || k > kMaxExactPower) return std::nullopt;
  auto value = static_cast<long double>(digits);
  return k >= 0 ? value * kExactPowers[static_cast<std::size_t>(k)]
                : value / kExactPowers[static_cast<std::size_t>(-k)];
}

// Exponents beyond this are over- or underflow whatever the digits say (a
// token holds fewer than kBlockSize digits), so larger ones are clamped.
constexpr std::int64_t kExponentCap = 1'000'000'000;

// The value of a float token without its suffix: an optional sign, digits,
// optionally "." and digits (a digit or the point must be there), optionally
// an exponent letter, an optional sign and digits (none meaning 0). Parsed
// here and converted by from_chars, so that no locale takes part.
long double FloatValue(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < n && IsDigit(text[i])) ++i;
    return text.substr(start, i - start);
  };
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view whole = digits();
  std::string_view fraction;
  bool point = false;
  if (i < n && text[i] == '.') {
    point = true;
    ++i;
    fraction = digits();
  }
  if (whole.empty() && fraction.empty() && !point) FailFloat(text);
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    for (char c : digits()) exponent = std::min(exponent * 10 + (c - '0'), kExponentCap);
    if (negativeExponent) exponent = -exponent;
  }
  if (i != n) FailFloat(text);

  if (std::optional<long double> exact = ExactValue(whole, fraction, exponent))
    return negative ? -*exact : *exact;

  // from_chars takes neither a leading "+" nor an empty part, so the number is
  // rebuilt in the one form it surely takes.
  std::string mantissa;
  mantissa.reserve(whole.size() + fraction.size() + 4);
  if (negative) mantissa += '-';
  mantissa += whole.empty() ? std::string_view("0") : whole;
  mantissa += '.';
  mantissa += fraction.empty() ? std::string_view("0") : fraction;
  auto convert = [&mantissa](std::int64_t e, long double& out) {
    return ToLongDouble(mantissa + 'e' + std::to_string(e), out);
  };

  long double value = 0;
  std::errc ec = convert(exponent, value);
  if (ec == std::errc()) return value;
  if (ec != std::errc::result_out_of_range) FailFloat(text);

  // from_chars reports overflow and underflow alike and leaves the value
  // alone. The position of the first significant digit tells them apart.
  std::int64_t magnitude = exponent;  // value = 0.d1d2... times 10 to this
  if (std::size_t k = whole.find_first_not_of('0'); k != std::string_view::npos)
    magnitude += static_cast<std::int64_t>(whole.size() - k);
  else if (std::size_t j = fraction.find_first_not_of('0'); j != std::string_view::npos)
    magnitude -= static_cast<std::int64_t>(j);
  if (magnitude > 0) FailFloat(text);

  // Underflow: the nearest representable value, zero or subnormal. from_chars
  // discards it, so the C library converts it, under the "C" locale passed
  // explicitly; the user's locale still takes no part.
  return UnderflowedValue(mantissa + 'e' + std::to_string(exponent));
}

// Rounds to a whole number, halves to even, without consulting the
// floating-point environment.
long double RoundHalfEven(long double v) {
  long double a = std::fabs(v);
  long double r = std::floor(a);
  long double rest = a - r;  // exact for a >= 0
  if (rest > 0.5L || (rest == 0.5L && std::fmod(r, 2.0L) != 0)) r += 1;
  return std::signbit(v) ? -r : r;
}

// v rounded to T, or nothing when that rounding gives infinity.
template <class T>
std::optional<T> Narrow(long double v) {
  using limits = std::numeric_limits<T>;
  const long double halfway = static_cast<long double>(limits::max()) +
                              std::ldexp(1.0L, limits::max_exponent - limits::digits - 1);
  if (std::fabs(v) >= halfway) return std::nullopt;
  return static_cast<T>(v);
}

// ---- lexer ----

enum class TTokenKind { End, Ident, String, Integer, Float, Char };

// Scans tokens over a block buffer. The current token is the only one
// scanned; the next is scanned on Next(). Grammar rules that read characters
// directly (binary values, dotted identifier values) use the raw access.
class TLexer {
 public:
  explicit TLexer(TTextSource& source) : source_(source) {}

  // The current token.
  TTokenKind kind = TTokenKind::End;
  int line = 1;
  int column = 1;
  // Identifiers and numbers (a number without its suffix), as they stand in
  // the block: valid until the next token is scanned.
  std::string_view text;
  bool wide = false;  // string tokens: an escape above 127 keeps the units off the code page
  char ch = 0;        // one-character tokens
  char suffix = 0;    // float tokens: c, d, s in either case, or 0

  void Next();

  // The current string token's code units, appended. Quoted characters are
  // their 8-bit codes and escapes their values modulo 65536; a narrow token
  // maps them all through the code page.
  void AppendUnits(std::u16string& out) const;
  // A narrow string token as the code page's bytes: the units' own bytes,
  // since every byte maps to one unit and back.
  void AppendAnsi(std::string& out) const;

  TTokenPlace Place() const { return {line, column}; }

  bool IsChar(char c) const { return kind == TTokenKind::Char && ch == c; }
  bool IsWord(std::string_view word) const {
    return kind == TTokenKind::Ident && rtl::SameText(text, word);
  }

  // Raw access: the character at the reading position within the current
  // block (kNone at its end), moving past it, and the current line.
  int Peek() const { return pos_ < blockEnd_ ? static_cast<unsigned char>(buf_[pos_]) : kNone; }
  void Skip() { ++pos_; }
  // The place of the character at the reading position.
  TTokenPlace RawPlace() const { return {line_, ColumnAt(pos_)}; }
  // Skips blanks, across blocks; returns the next character, kNone at the end
  // of the input.
  int SkipBlanks();
  // Appends the identifier characters at the reading position.
  void TakeIdentifier(std::string& out) { out.append(ScanIdentifier()); }
  // The identifier characters at the reading position, moving past them.
  std::string_view ScanIdentifier() {
    const char* const start = buf_.data() + pos_;
    const char* const end = buf_.data() + blockEnd_;
    const char* p = start;
    while (p != end && Is(*p, kIdentChar)) ++p;
    pos_ += static_cast<std::size_t>(p - start);
    return {start, static_cast<std::size_t>(p - start)};
  }

 private:
  bool LoadBlock();
  int ColumnAt(std::size_t pos) const {
    return static_cast<int>(static_cast<std::ptrdiff_t>(pos) - lineStart_) + 1;
  }
  void ScanString();
  void ScanNumber();
  template <class OnRun, class OnEscape>
  void WalkString(OnRun onRun, OnEscape onEscape) const;

  TTextSource& source_;
  std::array<char, kBlockSize> buf_;
  std::size_t pos_ = 0;       // reading position
  std::size_t blockEnd_ = 0;  // end of the current block
  std::size_t filled_ = 0;    // characters in buf_: the block and what follows it
  bool sourceDone_ = false;
  int line_ = 1;  // 1 + line feeds before pos_
  // Where in buf_ the line of pos_ begins; only blanks hold line feeds, so
  // only SkipBlanks moves it. Every block but the end of the text begins a
  // line, so it is negative only there, after the text's last block.
  std::ptrdiff_t lineStart_ = 0;
  // The current string token's characters in buf_: no blanks stand inside
  // one, so it never straddles two blocks and stays put until Next.
  std::size_t strStart_ = 0;
  std::size_t strEnd_ = 0;
};

// Starts the next block at the characters after the current one, filled up
// from the source. False when the text has no more characters.
bool TLexer::LoadBlock() {
  std::memmove(buf_.data(), buf_.data() + blockEnd_, filled_ - blockEnd_);
  filled_ -= blockEnd_;
  lineStart_ -= static_cast<std::ptrdiff_t>(blockEnd_);
  pos_ = blockEnd_ = 0;
  while (filled_ < kBlockSize && !sourceDone_) {
    std::size_t n = source_.Read(buf_.data() + filled_, kBlockSize - filled_);
    if (n == 0) sourceDone_ = true;
    filled_ += n;
  }
  if (filled_ < kBlockSize) {
    blockEnd_ = filled_;  // the rest of the text
    return filled_ > 0;
  }
  // Cut back after the last LF among the 2nd to 4095th characters.
  for (std::size_t i = kBlockSize - 2; i >= 1; --i) {
    if (buf_[i] == '\n') {
      blockEnd_ = i + 1;
      return true;
    }
  }
  FailSyntax(rtl::msg::LineTooLong, {line_, 1});
}

int TLexer::SkipBlanks() {
  for (;;) {
    const char* const start = buf_.data() + pos_;
    const char* const end = buf_.data() + blockEnd_;
    const char* p = start;
    int lines = 0;
    // Codes 1 to 32 are blanks; code 0 and everything above 32 end the run.
    while (p != end && static_cast<unsigned char>(*p - 1) < ' ') {
      lines += *p == '\n';
      ++p;
    }
    line_ += lines;
    if (lines != 0) {
      // Back over the blanks after the last line feed: only the indentation.
      const char* q = p;
      while (q[-1] != '\n') --q;
      lineStart_ = q - buf_.data();
    }
    pos_ += static_cast<std::size_t>(p - start);
    if (p != end) {
      auto c = static_cast<unsigned char>(*p);
      return c == 0 ? kNone : c;  // code 0 ends the input; staying on it keeps it ended
    }
    if (!LoadBlock()) return kNone;
  }
}

void TLexer::Next() {
  int c = SkipBlanks();
  line = line_;
  column = ColumnAt(pos_);
  text = {};
  suffix = 0;
  if (c == kNone) {
    kind = TTokenKind::End;
  } else if (IsIdentStart(c)) {
    kind = TTokenKind::Ident;
    text = ScanIdentifier();
  } else if (c == '\'' || c == '#') {
    ScanString();
  } else if (c == '$') {
    kind = TTokenKind::Integer;
    std::size_t start = pos_++;
    while (HexValue(Peek()) >= 0) ++pos_;
    text = std::string_view(buf_.data() + start, pos_ - start);
  } else if (c == '-' || IsDigit(c)) {
    ScanNumber();
  } else {
    kind = TTokenKind::Char;
    ch = static_cast<char>(c);
    ++pos_;
  }
}

// Quoted runs and #escapes with nothing between them, checked here and
// taken apart by WalkString when the units are asked for. A token with no
// escape above 127 is narrow.
void TLexer::ScanString() {
  kind = TTokenKind::String;
  wide = false;
  strStart_ = pos_;
  for (;;) {
    int c = Peek();
    if (c == '\'') {
      ++pos_;
      for (;;) {
        while (pos_ < blockEnd_ && !Is(buf_[pos_], kQuoteStop)) ++pos_;
        if (Peek() != '\'') FailSyntax(rtl::msg::InvalidString, Place());
        ++pos_;
        if (Peek() != '\'') break;
        ++pos_;  // a doubled quote stands for one
      }
    } else if (c == '#') {
      ++pos_;
      std::uint32_t value = 0;
      while (IsDigit(Peek())) {
        value = value * 10 + static_cast<std::uint32_t>(buf_[pos_++] - '0');
        if (value > 127) wide = true;
        value %= 65536;
      }
    } else {
      break;
    }
  }
  strEnd_ = pos_;
}

// Calls onRun(first, last) for each run of quoted characters (a doubled
// quote as a run of one quote) and onEscape(value) for each escape, in order.
template <class OnRun, class OnEscape>
void TLexer::WalkString(OnRun onRun, OnEscape onEscape) const {
  const char* const b = buf_.data();
  std::size_t i = strStart_;
  while (i < strEnd_) {
    if (b[i] == '\'') {
      for (;;) {
        std::size_t start = ++i;
        while (b[i] != '\'') ++i;
        onRun(b + start, b + i);
        ++i;  // past the closing quote
        if (i == strEnd_ || b[i] != '\'') break;
        onRun(b + i, b + i + 1);  // the doubled quote's second half
      }
    } else {
      std::uint32_t value = 0;
      for (++i; i < strEnd_ && IsDigit(b[i]); ++i)
        value = (value * 10 + static_cast<std::uint32_t>(b[i] - '0')) % 65536;
      onEscape(value);
    }
  }
}

void TLexer::AppendUnits(std::u16string& out) const {
  WalkString(
      [&](const char* first, const char* last) {
        std::size_t had = out.size();
        out.resize(had + static_cast<std::size_t>(last - first));
        char16_t* d = out.data() + had;
        for (; first != last; ++first) {
          auto c = static_cast<unsigned char>(*first);
          *d++ = wide ? static_cast<char16_t>(c) : rtl::AnsiCharToUnicode(c);
        }
      },
      [&](std::uint32_t value) {
        // A narrow token's escapes are below 128, where the code page is ASCII.
        out += static_cast<char16_t>(value);
      });
}

void TLexer::AppendAnsi(std::string& out) const {
  WalkString(
      [&](const char* first, const char* last) {
        out.append(std::string_view(first, static_cast<std::size_t>(last - first)));
      },
      [&](std::uint32_t value) { out += static_cast<char>(value); });
}

// "-" or a digit, then digits; going on with digits, ".", "e", "E", "+" or
// "-" makes it a float token, and so does a suffix letter.
void TLexer::ScanNumber() {
  auto isFloatChar = [](int c) {
    return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
  };
  kind = TTokenKind::Integer;
  std::size_t start = pos_++;
  while (IsDigit(Peek())) ++pos_;
  if (isFloatChar(Peek())) {
    kind = TTokenKind::Float;
    while (isFloatChar(Peek())) ++pos_;
  }
  text = std::string_view(buf_.data() + start, pos_ - start);
  switch (Peek()) {
    case 'c':
    case 'C':
    case 'd':
    case 'D':
    case 's':
    case 'S':
      kind = TTokenKind::Float;
      suffix = static_cast<char>(rtl::AsciiLower(buf_[pos_++]));
      break;
    default:
      break;
  }
}

// ---- grammar ----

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
