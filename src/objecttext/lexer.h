// The object text lexer: tokens scanned over blocks of the text, each block
// ending just after a line feed, plus the raw character access the grammar
// rules for binary and dotted identifier values need. Internal to the parser.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include <objecttext/parser.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/exceptions.h>

#include "objecttext/bytes.h"
#include "objecttext/numberread.h"
#include "objecttext/scan.h"

namespace objecttext::detail {

// The text is taken in blocks of at most this many characters, each cut back
// to end just after a line feed, so that a line never straddles two blocks.
constexpr std::size_t kBlockSize = 4096;

// What Peek returns at the end of a block or of the input.
constexpr int kNone = -1;

constexpr bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
inline int HexValue(int c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A failure's place at a token.
rtl::TTextPlace TextPlace(TTokenPlace at);

// Throws the parser's error for text, placed at the token at.
[[noreturn]] void FailSyntax(std::string_view text, TTokenPlace at);

enum class TTokenKind { End, Ident, String, Integer, Float, Char };

// Whole lines that a sink read itself from the current token on (see
// TLexer::RestOfBlock): where the line break (CR LF or LF) that ends the
// last of them begins, and how many line feeds they held (0: none read).
struct TTakenLines {
  const char* LineEnd = nullptr;
  std::int64_t Feeds = 0;
};

// Scans tokens over blocks of the text. The current token is the only one
// scanned; the next is scanned on Next(). Grammar rules that read characters
// directly (binary values, dotted identifier values) use the raw access.
// Exported for the tests of a shared build, which scan with it.
class OBJECTTEXT_API TLexer {
 public:
  // Over a source: each block is copied into a buffer of the lexer's own.
  explicit TLexer(TTextSource& source) : source_(&source) { data_ = buf_.data(); }
  // Over a whole text in memory: the blocks are cut where a copied block
  // would end, but read where they stand.
  explicit TLexer(std::string_view whole) : data_(whole.data()), filled_(whole.size()) {}

  // The current token.
  TTokenKind Kind = TTokenKind::End;
  std::int64_t Line = 1;
  // Identifiers and numbers (a number without its suffix), as they stand in
  // the block: valid until the next token is scanned, and only for those kinds.
  std::string_view Text;
  bool Wide = false;       // string tokens: an escape above 127 keeps the units off the code page
  char Char = 0;           // one-character tokens
  char Suffix = 0;         // number tokens: c, d, s in either case, or 0
  TDecimalDigits Decimal;  // number tokens: their digits, when gathered

  void Next();
  // Next, inline: for the grammar's most common step, the token after an
  // entry's value, mostly the next entry's name.
  [[gnu::always_inline]] void NextInline() {
    if (!LineIdentifier()) NextToken();
  }

  // The current string token's code units, appended. Quoted characters are
  // their 8-bit codes and escapes their values modulo 65536; a narrow token
  // maps them all through the code page.
  void AppendUnits(std::u16string& out) const;
  // A narrow string token as the code page's bytes: the units' own bytes,
  // since every byte maps to one unit and back.
  void AppendAnsi(std::string& out) const {
    if (simple_)
      out.append(RunValue());
    else
      AppendParts(out);
  }

  // Over a whole text the blocks are read where they stand, so views of
  // their characters stay valid to the end of the parse.
  bool Stays() const { return source_ == nullptr; }
  // A string token of one quoted run, with no doubled quote: its inside is
  // its value, as the code page's bytes.
  bool IsOneRun() const { return Kind == TTokenKind::String && simple_; }
  std::string_view RunValue() const { return {data_ + strStart_ + 1, strEnd_ - strStart_ - 2}; }

  // When "=" follows the current token, with one blank or none between:
  // moves past it onto the next token and returns true, the current token
  // kept as Taken. The "=" is a token of its own wherever it stands, so this
  // is Next twice, without the first one's steps.
  bool SkipAssign() {
    std::size_t at = pos_;
    // Mostly " = " and a value's first character: all four from one load,
    // so the value's token begins without the blanks' steps.
    if (Readable(at, kAssignWidth)) {
      if (const int c = AssignedValue(data_ + at); c != 0) {
        taken_ = Text;
        pos_ = at + 3;
        Token(c);
        return true;
      }
    }
    if (at != blockEnd_ && data_[at] == ' ') ++at;
    if (at == blockEnd_ || data_[at] != '=') return false;
    taken_ = Text;
    pos_ = at + 1;
    NextToken();
    return true;
  }
  // The token before the last SkipAssign: valid while the text stays (Stays).
  std::string_view Taken() const { return taken_; }

  // The bytes from the current token to the end of its block, for a sink
  // that reads the lines it can predict itself; only while the text stays.
  std::string_view RestOfBlock() const {
    assert(Stays());
    return {data_ + tokenStart_, blockEnd_ - tokenStart_};
  }
  // Goes on after the lines a sink read from RestOfBlock, as though their
  // last token had just been scanned: at the line break that ends them, then
  // onto the token after it, with the lines and columns it would have. The
  // line break sets where its line begins, so no token is placed from the
  // line start left here.
  void ResumeAfter(const TTakenLines& taken) {
    assert(taken.Feeds > 0 && taken.LineEnd >= data_ + tokenStart_ &&
           taken.LineEnd < data_ + blockEnd_ && (*taken.LineEnd == '\n' || *taken.LineEnd == '\r'));
    line_ += taken.Feeds - 1;
    pos_ = static_cast<std::size_t>(taken.LineEnd - data_);
    Next();
  }

  // The current token's place, while it is the current one.
  TTokenPlace Place() const { return {Line, ColumnAt(tokenStart_)}; }

  bool IsChar(char c) const { return Kind == TTokenKind::Char && Char == c; }
  // Whether the token is the identifier word, a lower-case literal of up to
  // 16 letters, in any case. The block words are checked before every entry:
  // each is two loads of the widest word that fits it (overlapping when its
  // length is not that word's size) and two compares, with no loop.
  template <std::size_t N>
  bool IsWord(const char (&word)[N]) const {
    constexpr std::size_t n = N - 1;
    static_assert(n >= 1 && n <= 16);
    using W = std::conditional_t<
        (n >= 8), std::uint64_t,
        std::conditional_t<(n >= 4), std::uint32_t,
                           std::conditional_t<(n >= 2), std::uint16_t, std::uint8_t>>>;
    constexpr std::size_t w = sizeof(W);
    if (Kind != TTokenKind::Ident || Text.size() != n) return false;
    const TEnds<W> text = LoadEnds<W>(Text.data(), n);
    return Folded(text.First) == LoadBits<W>(word) &&
           Folded(text.Last) == LoadBits<W>(word + n - w);
  }

  // Raw access: the character at the reading position within the current
  // block (kNone at its end), moving past it, and its place.
  int Peek() const { return pos_ < blockEnd_ ? static_cast<unsigned char>(data_[pos_]) : kNone; }
  void Skip() { ++pos_; }
  TTokenPlace RawPlace() const { return {line_, ColumnAt(pos_)}; }
  // Skips blanks, across blocks; returns the next character, kNone at the end
  // of the input.
  int SkipBlanks();
  // Appends the identifier characters at the reading position.
  void TakeIdentifier(std::string& out) { out.append(ScanIdentifier()); }
  // The identifier characters at the reading position, moving past them.
  std::string_view ScanIdentifier() {
    const char* const start = data_ + pos_;
    const char* const end = scan::SkipIdentifier(start, data_ + blockEnd_);
    pos_ += static_cast<std::size_t>(end - start);
    return {start, static_cast<std::size_t>(end - start)};
  }

 private:
  // The sizeof(W) letters at word as a load of them gives them: byte i of
  // the word in memory order, whatever the byte order.
  template <class W>
  static constexpr W LoadBits(const char* word) {
    W bits = 0;
    for (std::size_t i = 0; i < sizeof(W); ++i) {
      const std::size_t shift =
          8 * (std::endian::native == std::endian::little ? i : sizeof(W) - 1 - i);
      bits = static_cast<W>(bits | W{static_cast<unsigned char>(word[i])} << shift);
    }
    return bits;
  }
  // Bytes loaded as a word, with bit 5 of each set. Setting
  // it lowers a capital and keeps a small letter; only a letter and its
  // capital land on that letter, so the folded bytes equal a lower-case word
  // exactly when they are that word in some case. A load of the whole width,
  // not of fewer bytes into a wider word: that would be stores of parts
  // followed by a load of the whole, which the processor cannot forward.
  template <class W>
  static W Folded(W bytes) {
    static constexpr char kSpaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    return static_cast<W>(bytes | LoadBits<W>(kSpaces));
  }

  // The one test before each fast path's look of a fixed width: whether the
  // n bytes at the block position at (or at p, a place in the block) are
  // all in the block, and so readable. Each path names its n after what it
  // looks at.
  bool Readable(std::size_t at, std::size_t n) const {
    assert(at <= blockEnd_);
    return blockEnd_ - at >= n;
  }
  bool Readable(const char* p, std::size_t n) const {
    assert(p >= data_ && p <= data_ + blockEnd_);
    return static_cast<std::size_t>(data_ + blockEnd_ - p) >= n;
  }
  // What SkipAssign's one load looks at: " = " and the value's first byte.
  static constexpr std::size_t kAssignWidth = 4;
  // What LineIdentifier looks at: a line break (CR LF or LF) and a line step.
  static constexpr std::size_t kLineBreakWidth = 2 + scan::kLineWidth;

  // Next for the common token, an identifier that begins a line: false,
  // with nothing moved, when the token is another.
  [[gnu::always_inline]] bool LineIdentifier();
  // Next without the line step, for a token after "=": a value seldom
  // begins a line, and this takes any token.
  void NextToken();
  // The token at the reading position, whose first character is c, no blank.
  void Token(int c);
  // The first character after " = " at p, the kAssignWidth bytes readable, when it
  // is no blank (code 0 counting as one); else 0. The three bytes are
  // compared as one word against a word made from bytes, so both have them
  // in memory order, whatever the byte order.
  static int AssignedValue(const char* p) {
    static constexpr char kAssign[4] = {' ', '=', ' ', 0};
    static constexpr unsigned char kFirstThree[4] = {0xFF, 0xFF, 0xFF, 0};
    const auto bytes = LoadWord<std::uint32_t>(p);
    if ((bytes & std::bit_cast<std::uint32_t>(kFirstThree)) !=
        std::bit_cast<std::uint32_t>(kAssign))
      return 0;
    const auto c = static_cast<unsigned char>(p[3]);
    return c > ' ' ? c : 0;
  }
  int SkipBlankRun(const char* p);
  bool LoadBlock();
  bool CutWholeBlock();
  std::int64_t ColumnAt(std::size_t pos) const {
    return static_cast<std::int64_t>(static_cast<std::ptrdiff_t>(pos) - lineStart_) + 1;
  }
  bool QuotedRun();
  void ScanString();
  void AppendParts(std::string& out) const;
  void ScanNumber();
  bool ScanShortNumber(const char* start);
  void ScanLongNumber(const char* start);
  template <class OnRun, class OnEscape>
  void WalkString(OnRun onRun, OnEscape onEscape) const;

  TTextSource* source_ = nullptr;  // null over a whole text
  std::array<char, kBlockSize> buf_;
  const char* data_ = nullptr;  // the block: buf_, or where it stands in the whole text
  std::size_t pos_ = 0;         // reading position, from data_
  std::size_t blockEnd_ = 0;    // end of the current block
  std::size_t filled_ = 0;      // characters at data_: the block and what follows it
  bool sourceDone_ = false;
  std::int64_t line_ = 1;  // 1 + line feeds before pos_
  // Where from data_ the line of pos_ begins; only blanks hold line feeds,
  // so only SkipBlanks moves it. Every block but the end of the text begins
  // a line, so it is negative only there, after the text's last block.
  std::ptrdiff_t lineStart_ = 0;
  std::size_t tokenStart_ = 0;  // where the current token begins, from data_
  // The current string token's characters in the block: no blanks stand
  // inside one, so it never straddles two blocks and stays put until Next.
  std::size_t strStart_ = 0;
  std::size_t strEnd_ = 0;
  bool simple_ = false;  // one quoted run, no doubled quote: its inside is the value
  std::string_view taken_;
};

// Whether the two bytes at p are CR LF: one 16-bit load and compare, the
// constant's bytes in memory order whatever the byte order.
inline bool IsCrLf(const char* p) {
  static constexpr char kCrLf[2] = {'\r', '\n'};
  static constexpr std::uint16_t kCrLfBits = std::bit_cast<std::uint16_t>(kCrLf);
  return LoadWord<std::uint16_t>(p) == kCrLfBits;
}

// SkipBlanks runs once per token and stays inline in the grammar's loops and
// in NextToken. Next is a call: inline everywhere, it grew the grammar's
// rules past what the compiler inlines into them, which cost more than the
// call. Only the step after an entry's value, in the loop over entries,
// takes it inline (NextInline).

inline int TLexer::SkipBlanks() {
  // Between the tokens of a line stands one blank or none.
  const char* p = data_ + pos_;
  const char* const end = data_ + blockEnd_;
  if (p != end && *p == ' ') ++p;
  if (p != end && static_cast<unsigned char>(*p) > ' ') {
    pos_ = static_cast<std::size_t>(p - data_);
    return static_cast<unsigned char>(*p);
  }
  // Most other runs are a line break and the next line's indentation: one
  // line feed (after a CR or not), then spaces up to a token of this block,
  // which one run of spaces settles. Anything else (more line feeds, tabs,
  // other blanks, the end of the block) takes the general run.
  const char* lineStart = p;
  if (end - p >= 2 && IsCrLf(p))
    lineStart = p + 2;
  else if (p != end && *p == '\n')
    lineStart = p + 1;
  if (lineStart != p) {
    const char* const token = scan::SkipSpaces(lineStart, end);
    if (token != end && static_cast<unsigned char>(*token) > ' ') {
      ++line_;
      lineStart_ = lineStart - data_;
      pos_ = static_cast<std::size_t>(token - data_);
      return static_cast<unsigned char>(*token);
    }
  }
  return SkipBlankRun(p);
}

// What the first character of a token says it is: one table lookup in place
// of a chain of range tests, which cost the most for the identifiers and
// numbers that make up most tokens.
enum class TTokenStart : std::uint8_t { Char, Ident, String, Hex, Number };
inline constexpr auto kTokenStart = [] {
  std::array<TTokenStart, 256> table{};
  for (int c = 0; c < 256; ++c) {
    TTokenStart start = TTokenStart::Char;
    if (IsIdentStart(c))
      start = TTokenStart::Ident;
    else if (c == '\'' || c == '#')
      start = TTokenStart::String;
    else if (c == '$')
      start = TTokenStart::Hex;
    else if (c == '-' || IsDigit(c))
      start = TTokenStart::Number;
    table[static_cast<std::size_t>(c)] = start;
  }
  return table;
}();

inline bool TLexer::LineIdentifier() {
  // Most tokens are an identifier that begins a line: after a line break
  // (CR LF or LF alone), its indentation and the identifier come from one
  // step over the next 16 bytes. The bytes are inside the block, so the run
  // is the one SkipBlanks and ScanIdentifier would find: a block ends with a
  // line feed, which neither run goes past, or with the text. Anything else
  // (other blanks, another token, a longer line start) is left to NextToken.
  if (!Readable(pos_, kLineBreakWidth)) return false;
  const char* const p = data_ + pos_;
  const std::size_t lineBreak = IsCrLf(p) ? 2 : (*p == '\n' ? 1 : 0);
  if (lineBreak == 0) return false;
  const scan::TIndented at = scan::IndentedIdentifier(p + lineBreak);
  if (at.Length == 0) return false;
  Line = ++line_;
  lineStart_ = static_cast<std::ptrdiff_t>(pos_ + lineBreak);
  tokenStart_ = pos_ + lineBreak + at.Indent;
  pos_ = tokenStart_ + at.Length;
  Kind = TTokenKind::Ident;
  Text = std::string_view(data_ + tokenStart_, at.Length);
  return true;
}

}  // namespace objecttext::detail
