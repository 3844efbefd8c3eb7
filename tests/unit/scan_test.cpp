#include "objecttext/scan.h"

#include "objecttext/lexer.h"
#include "objecttext/numberread.h"
#include "objecttext/propertytable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace objecttext::scan;

// The runs as the lexer defines them, one character at a time.
bool IsBlank(unsigned char c) {
  return c >= 1 && c <= 32;
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsIdentChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsQuoteStop(unsigned char c) {
  return c == '\'' || c == '\r' || c == '\n' || c == 0;
}
bool IsDigitChar(unsigned char c) {
  return c >= '0' && c <= '9';
}
// What the writer puts between apostrophes.
bool IsQuotable(unsigned char c) {
  return c >= 32 && c <= 127 && c != '\'';
}

template <class Pred>
std::size_t RunLength(std::string_view s, Pred pred) {
  std::size_t n = 0;
  while (n < s.size() && pred(static_cast<unsigned char>(s[n]))) ++n;
  return n;
}

// Both versions of the runs over the text, checked against the
// definitions above; the text's end is the end of the range.
void CheckRuns(std::string_view text) {
  const char* const b = text.data();
  const char* const e = b + text.size();
  const std::size_t blanks = RunLength(text, IsBlank);
  int lineFeeds = 0;
  std::ptrdiff_t lineStart = -1;
  for (std::size_t i = 0; i < blanks; ++i) {
    if (text[i] == '\n') {
      ++lineFeeds;
      lineStart = static_cast<std::ptrdiff_t>(i) + 1;
    }
  }
  const std::size_t quoted = RunLength(text, [](unsigned char c) { return !IsQuoteStop(c); });
  const std::size_t ident = RunLength(text, IsIdentChar);
  const std::size_t quotable = RunLength(text, IsQuotable);
  const std::size_t spaces = RunLength(text, [](unsigned char c) { return c == ' '; });

  const TBlankRun plainRun = plain::SkipBlanks(b, e);
  EXPECT_EQ(plainRun.End - b, static_cast<std::ptrdiff_t>(blanks));
  EXPECT_EQ(plainRun.LineFeeds, lineFeeds);
  if (lineFeeds != 0) {
    EXPECT_EQ(plainRun.LineStart - b, lineStart);
  }
  EXPECT_EQ(plain::SkipQuoted(b, e) - b, static_cast<std::ptrdiff_t>(quoted));
  EXPECT_EQ(plain::SkipIdentifier(b, e) - b, static_cast<std::ptrdiff_t>(ident));
  EXPECT_EQ(plain::SkipQuotable(b, e) - b, static_cast<std::ptrdiff_t>(quotable));
  EXPECT_EQ(plain::AllQuotable(b, text.size()), quotable == text.size());
  EXPECT_EQ(plain::SkipSpaces(b, e) - b, static_cast<std::ptrdiff_t>(spaces));
#if defined(OBJECTTEXT_SCAN_WIDE)
  const TBlankRun wideRun = wide::SkipBlanks(b, e);
  EXPECT_EQ(wideRun.End - b, static_cast<std::ptrdiff_t>(blanks));
  EXPECT_EQ(wideRun.LineFeeds, lineFeeds);
  if (lineFeeds != 0) {
    EXPECT_EQ(wideRun.LineStart - b, lineStart);
  }
  EXPECT_EQ(wide::SkipQuoted(b, e) - b, static_cast<std::ptrdiff_t>(quoted));
  EXPECT_EQ(wide::SkipIdentifier(b, e) - b, static_cast<std::ptrdiff_t>(ident));
  EXPECT_EQ(wide::SkipQuotable(b, e) - b, static_cast<std::ptrdiff_t>(quotable));
  EXPECT_EQ(wide::SkipSpaces(b, e) - b, static_cast<std::ptrdiff_t>(spaces));
  if (text.size() >= 16) {
    EXPECT_EQ(wide::LeadingDigits(b), std::min<std::ptrdiff_t>(plain::SkipDigits(b, e) - b, 16));
  }
#endif
  if (text.size() >= kQuotedWidth) {
    // The quoted run within the first step's bytes.
    const std::size_t inside = std::min(quoted, kQuotedWidth);
    EXPECT_EQ(plain::QuotedLength(b), inside);
#if defined(OBJECTTEXT_SCAN_WIDE)
    EXPECT_EQ(wide::QuotedLength(b), inside);
#endif
  }
  if (text.size() >= 16) {
    // The digits of the 16 bytes, the one byte after them, and the digits after that.
    const std::size_t whole = std::min<std::size_t>(RunLength(text, IsDigitChar), 16);
    const std::size_t after =
        whole >= 15 ? 0 : std::min(RunLength(text.substr(whole + 1), IsDigitChar), 15 - whole);
    EXPECT_EQ(plain::DigitRuns(b).Whole, static_cast<int>(whole));
    EXPECT_EQ(plain::DigitRuns(b).After, static_cast<int>(after));
#if defined(OBJECTTEXT_SCAN_WIDE)
    EXPECT_EQ(wide::DigitRuns(b).Whole, static_cast<int>(whole));
    EXPECT_EQ(wide::DigitRuns(b).After, static_cast<int>(after));
#endif
  }
}

// The line step's result by the run definitions: the spaces among the 16
// bytes, then an identifier that begins with a letter or "_" and ends before
// the last of them.
TIndented IndentedAsDefined(std::string_view sixteen) {
  const std::size_t indent = RunLength(sixteen, [](unsigned char c) { return c == ' '; });
  if (indent == kLineWidth || IsDigit(sixteen[indent]) || !IsIdentChar(sixteen[indent]))
    return {indent, 0};
  const std::size_t length = RunLength(sixteen.substr(indent), IsIdentChar);
  return {indent, indent + length == kLineWidth ? 0 : length};
}

void CheckIndented(std::string_view text) {
  ASSERT_GE(text.size(), kLineWidth);
  const TIndented expected = IndentedAsDefined(text.substr(0, kLineWidth));
  const TIndented plainAt = plain::IndentedIdentifier(text.data());
  EXPECT_EQ(plainAt.Indent, expected.Indent) << text;
  EXPECT_EQ(plainAt.Length, expected.Length) << text;
#if defined(OBJECTTEXT_SCAN_WIDE)
  const TIndented wideAt = wide::IndentedIdentifier(text.data());
  EXPECT_EQ(wideAt.Indent, expected.Indent) << text;
  EXPECT_EQ(wideAt.Length, expected.Length) << text;
#endif
}

// Indentation and identifiers of every length that meets the 16 bytes'
// end, begun by each kind of character and ended by each, other blanks in
// the indentation, and random bytes.
TEST(Scan, LineStepsFindIndentAndIdentifier) {
  const char firsts[] = {'a', 'Z', '_', '5', '\'', '\t', '\x80', '=', '\0'};
  const char enders[] = {' ',  '\r', '\n', '=', '.', '\x80', '\xC1',
                         '\0', '@',  '[',  '`', '{', '/',    ':'};
  for (std::size_t indent = 0; indent <= kLineWidth; ++indent) {
    for (std::size_t length = 1; indent + length <= kLineWidth + 1; ++length) {
      for (char first : firsts) {
        for (char ender : enders) {
          std::string text(indent, ' ');
          text += first;
          for (std::size_t i = 1; i < length; ++i) text += "aZ_09"[i % 5];
          text += ender;
          text.resize(std::max(text.size(), kLineWidth) + 4, 'x');
          CheckIndented(text);
          if (indent != 0) {
            text[indent / 2] = '\t';  // another blank ends the indentation
            CheckIndented(text);
          }
        }
      }
    }
  }
  const std::string alphabet = std::string(" \t\r\n\x01!'AZaz09_@[`{\x7F\x80\xFF", 21) + '\0';
  std::mt19937 random(17);
  for (int round = 0; round < 20000; ++round) {
    std::string text(kLineWidth, ' ');
    for (std::size_t i = random() % 12; i < text.size(); ++i)
      text[i] = random() % 2 == 0 ? 'a' : alphabet[random() % alphabet.size()];
    CheckIndented(text);
  }
}

// Runs that end at each place of the wide steps and their tails, on the
// characters at the edges of each class: code 0, code 32 and 33, the
// neighbours of the letters and digits, and bytes above 127, which a signed
// comparison would take for blanks.
TEST(Scan, RunsEndWhereTheirClassEnds) {
  const std::string enders[] = {std::string(1, '\0'),
                                "!",
                                "\x1F",
                                "\x7F",
                                "\x80",
                                "\xA0",
                                "\xFF",
                                "@",
                                "[",
                                "`",
                                "{",
                                "/",
                                ":",
                                "'",
                                "\r",
                                "\n",
                                " ",
                                "a",
                                "Z",
                                "_",
                                "5"};
  const std::string fillers[] = {" ",         "\r\n  ",    "\t",       std::string(1, '\x01'),
                                 "abcXYZ_09", "41.5, 'x'", "\xE9\xF1", "0123456789.9"};
  for (const std::string& filler : fillers) {
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string run;
      while (run.size() < length) run += filler;
      run.resize(length);
      CheckRuns(run);  // the run ends with the range
      for (const std::string& ender : enders) {
        SCOPED_TRACE(testing::Message() << "filler " << filler << ", length " << length);
        CheckRuns(run + ender + "xyz");
      }
    }
  }
}

// Random texts of the characters above, of every length a wide step meets.
TEST(Scan, BothVersionsAgreeOnRandomText) {
  const std::string alphabet = std::string(" \t\r\n\x01!'AZaz09_@[`{\x7F\x80\xFF", 21) + '\0';
  std::mt19937 random(13);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 70, ' ');
    const bool blanksMostly = round % 2 == 0;
    for (char& c : text)
      c = blanksMostly && random() % 4 != 0 ? ' ' : alphabet[random() % alphabet.size()];
    CheckRuns(text);
  }
}

// A quotable text of every length up to a line part and more, spoilt at
// each place in turn by each kind of byte that is not quotable.
TEST(Scan, AllQuotableSeesEveryByte) {
  for (std::size_t n = 0; n <= 70; ++n) {
    std::string text(n, '~');
    EXPECT_TRUE(plain::AllQuotable(text.data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (char bad : {'\'', '\x1F', '\0', '\x80', '\xFF'}) {
        text[at] = bad;
        EXPECT_FALSE(plain::AllQuotable(text.data(), n)) << n << " " << at;
        CheckRuns(text);
      }
      text[at] = ' ';
    }
  }
}

// The value of a whole part and a fraction of every pair of lengths that
// fit 16 lanes, the bytes around them random (digits among them), so that
// each lane outside the number must be masked away.
TEST(Scan, DigitsValueOfEveryLength) {
  std::mt19937 random(5);
  for (int w = 0; w <= 16; ++w) {
    for (int f = 0; w + f <= 16; ++f) {
      for (int round = 0; round < 40; ++round) {
        char buffer[64];
        for (char& c : buffer) c = static_cast<char>(random() % 256);
        std::uint64_t want = 0;
        char* const wholeEnd = buffer + 32;
        for (char* d = wholeEnd - w; d != wholeEnd + 1 + f; ++d) {
          if (d == wholeEnd) continue;  // the point
          *d = static_cast<char>('0' + random() % 10);
          want = want * 10 + static_cast<std::uint64_t>(*d - '0');
        }
        SCOPED_TRACE(testing::Message() << w << " " << f);
        EXPECT_EQ(plain::DigitsValue(wholeEnd, w, wholeEnd + 1 + f, f), want);
#if defined(OBJECTTEXT_SCAN_WIDE)
        EXPECT_EQ(wide::DigitsValue(wholeEnd, w, wholeEnd + 1 + f, f), want);
#endif
      }
    }
  }
}

// The digits the lexer gathers while scanning a float give the value the
// general conversion gives its text, bit for bit, on numbers of every form
// around the gathered one: up to 22 digits, leading zeros, a bare point, and
// tails that leave the number to the general conversion; numbers end at each
// place of an 8- and a 16-byte step and at the end of the text.
TEST(Scan, GatheredDigitsGiveTheGeneralValue) {
  using namespace objecttext;
  const std::string fixed[] = {"0.",
                               "-.5",
                               "-0.0",
                               "1.5d",
                               "1e5",
                               "1.2.3",
                               "-1-",
                               "9999999999999999999.",
                               "99999999999999999999.",
                               "0.0000000000000000001",
                               "18446744073709551615.",
                               "4.94065645841246544e-324",
                               "41.0826371120802",
                               "-8.95912345678901"};
  const std::string tails[] = {"", "\r\n", " ", "e5", ".7", "d", "s", "-", ";"};
  std::mt19937 random(7);
  auto digits = [&](std::size_t n, bool zerosFirst) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i)
      d += static_cast<char>('0' + (zerosFirst && i < 3 ? 0 : random() % 10));
    return d;
  };
  int gathered = 0;
  auto check = [&](const std::string& number) {
    // Half of them with a line after them, so that wide steps reach past the number.
    std::string text = number;
    if (gathered % 2 != 0) text += "\r\n  Name = 12345678901234567\r\n";
    detail::TLexer lex(text);
    lex.Next();
    if (lex.Kind != detail::TTokenKind::Float) return;
    SCOPED_TRACE(number);
    try {
      const TExtended general = detail::FloatValue(lex.Text);
      EXPECT_EQ(detail::FloatValue(lex.Text, lex.Decimal), general);
      EXPECT_EQ(detail::FloatValue(lex.Text, lex.Decimal).ToDouble(), general.ToDouble());
      gathered += lex.Decimal.Gathered ? 1 : 0;
    } catch (const rtl::EConvertError&) {
      EXPECT_FALSE(lex.Decimal.Gathered);  // a text without a value has no digits either
    }
  };
  for (const std::string& number : fixed) check(number);
  for (int round = 0; round < 200000; ++round) {
    std::string number = random() % 4 == 0 ? "-" : "";
    number += digits(random() % 12, random() % 8 == 0);
    if (random() % 8 != 0) {
      number += '.';
      number += digits(random() % 16, false);
    }
    number += tails[random() % std::size(tails)];
    check(number);
  }
  EXPECT_GT(gathered, 100000);
}

// A number token as the lexer defines it, one character at a time: "-" or
// a digit, digits, "." and digits; more number characters make it a float
// whose digits are not gathered; a suffix letter after it.
struct TNumberToken {
  objecttext::detail::TTokenKind Kind;
  std::string Text;
  char Suffix;
  objecttext::detail::TDecimalDigits Decimal;
};

TNumberToken NumberAt(std::string_view s, std::size_t i) {
  using objecttext::detail::TTokenKind;
  auto isDigit = [&](std::size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
  TNumberToken token{TTokenKind::Integer, {}, 0, {}};
  const std::size_t start = i;
  token.Decimal.Negative = s[i] == '-';
  if (token.Decimal.Negative) ++i;
  int count = 0;
  for (; isDigit(i); ++i, ++count)
    token.Decimal.Digits = token.Decimal.Digits * 10 + static_cast<std::uint64_t>(s[i] - '0');
  const bool point = i < s.size() && s[i] == '.';
  if (point) {
    token.Kind = TTokenKind::Float;
    for (++i; isDigit(i); ++i, ++count, ++token.Decimal.FractionDigits)
      token.Decimal.Digits = token.Decimal.Digits * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  bool more = false;
  for (; i < s.size() && std::string_view("0123456789.eE+-").find(s[i]) != std::string_view::npos;
       ++i)
    more = true;
  if (more) token.Kind = TTokenKind::Float;
  token.Decimal.Gathered = !more && count <= 19 && (count != 0 || point);
  token.Text = std::string(s.substr(start, i - start));
  if (i < s.size() && std::string_view("cCdDsS").find(s[i]) != std::string_view::npos) {
    token.Kind = TTokenKind::Float;
    token.Suffix = static_cast<char>(s[i] | 0x20);
  }
  return token;
}

// Every number token, its kind, text, suffix, gathered digits and the place
// after it, as the definition above has it: up to 20 digits on each side of
// a point, at each place of the first 16 bytes of a block and at the end of
// a block, of the text, or of a block cut from a source.
TEST(Scan, NumberTokensAsDefined) {
  using namespace objecttext;
  std::mt19937 random(11);
  const std::string tails[] = {"",  " ", "\r\n", "\n", "\t", "e5", ".7", "c",
                               "d", "S", "-",    ";",  "x",  "+1", "\0"};
  auto digits = [&](std::size_t n) {
    std::string d;
    for (std::size_t i = 0; i < n; ++i) d += static_cast<char>('0' + random() % 10);
    return d;
  };
  auto check = [&](detail::TLexer& lex, std::string_view text, std::size_t at) {
    lex.Next();
    const TNumberToken want = NumberAt(text, at);
    ASSERT_EQ(lex.Kind, want.Kind);
    EXPECT_EQ(lex.Text, want.Text);
    EXPECT_EQ(lex.Suffix, want.Suffix);
    EXPECT_EQ(lex.Decimal.Gathered, want.Decimal.Gathered);
    EXPECT_EQ(lex.Decimal.Negative, want.Decimal.Negative);
    EXPECT_EQ(lex.Decimal.FractionDigits, want.Decimal.FractionDigits);
    EXPECT_EQ(lex.Decimal.Digits, want.Decimal.Digits);
    const std::size_t lineStart = text.rfind('\n', at) + 1;  // npos + 1 is 0
    EXPECT_EQ(lex.Place().Column, static_cast<int>(at - lineStart) + 1);
    EXPECT_EQ(lex.RawPlace().Column,
              lex.Place().Column + static_cast<int>(want.Text.size()) + (want.Suffix != 0 ? 1 : 0));
  };
  for (int round = 0; round < 100000; ++round) {
    std::string number = random() % 4 == 0 ? "-" : "";
    number += digits(random() % 21);
    if (number.empty()) number = digits(1);  // a token starts with "-" or a digit
    if (random() % 4 != 0) {
      number += '.';
      number += digits(random() % 21);
    }
    number += tails[random() % std::size(tails)];
    SCOPED_TRACE(number);
    // At each place of the first bytes of the text, then a line after it or not.
    const std::size_t at = random() % 24;
    std::string text = std::string(at, ' ') + number;
    if (random() % 2 != 0) text += "\r\n  Name = 12345678901234567\r\n";
    detail::TLexer whole{std::string_view(text)};
    check(whole, text, at);
    TStringSource source(text);
    detail::TLexer fromSource(source);
    check(fromSource, text, at);
    if (round % 50 == 0) {
      // The number ends a block: its line break's line feed is the last of
      // the block, the block's end a few bytes after the number's.
      const std::size_t lf = detail::kBlockSize - 2 - random() % 3;
      std::string big = std::string(lf - 1 - number.size(), ' ') + number + "\r\n";
      const std::size_t bigAt = big.size() - 2 - number.size();
      big += std::string(detail::kBlockSize, 'x') + "\r\n";
      detail::TLexer bigWhole{std::string_view(big)};
      check(bigWhole, big, bigAt);
      TStringSource bigSource(big);
      detail::TLexer bigFromSource(bigSource);
      check(bigFromSource, big, bigAt);
    }
  }
}

// String tokens of one quoted run of every length a first step meets, at
// several places of a line, after "=" or not, with what may follow them:
// nothing, a blank, a line break, another token, or a doubled quote or an
// escape that continues the token; and a run with a line break or code 0
// in it, which no string may hold.
TEST(Scan, StringTokensAsDefined) {
  using namespace objecttext;
  using detail::TTokenKind;
  struct TFollower {
    std::string Text;
    std::string Value;  // what it adds to the token's value
    bool OneRun;
    TTokenKind After;  // the token after the string's
  };
  const TFollower followers[] = {
      {"", "", true, TTokenKind::End},      {" x", "", true, TTokenKind::Ident},
      {"\r\n", "", true, TTokenKind::End},  {"+'y'", "", true, TTokenKind::Char},
      {";", "", true, TTokenKind::Char},    {"'z'", "'z", false, TTokenKind::End},
      {"#65", "A", false, TTokenKind::End}, {"#65'w' ", "Aw", false, TTokenKind::End}};
  const std::string filler = "a b\x80\xFF!~\t0";
  auto check = [](detail::TLexer& lex, bool assigned, std::size_t at, const std::string& value,
                  const TFollower& follower) {
    lex.Next();
    if (assigned) {
      ASSERT_TRUE(lex.SkipAssign());
    }
    ASSERT_EQ(lex.Kind, TTokenKind::String);
    EXPECT_EQ(lex.Place().Column, static_cast<int>(at) + 1);
    EXPECT_EQ(lex.IsOneRun(), follower.OneRun);
    EXPECT_FALSE(lex.Wide);
    std::string got;
    lex.AppendAnsi(got);
    EXPECT_EQ(got, value + follower.Value);
    lex.Next();
    EXPECT_EQ(lex.Kind, follower.After);
  };
  for (std::size_t length = 0; length <= 2 * kQuotedWidth + 2; ++length) {
    std::string value;
    for (std::size_t i = 0; i < length; ++i) value += filler[i % filler.size()];
    for (const TFollower& follower : followers) {
      for (const bool assigned : {false, true}) {
        for (const std::size_t indent : {std::size_t{0}, std::size_t{3}, std::size_t{10}}) {
          SCOPED_TRACE(testing::Message() << "length " << length << ", then " << follower.Text
                                          << (assigned ? ", after =" : "") << ", at " << indent);
          std::string line(indent, ' ');
          if (assigned) line += "x = ";
          const std::size_t at = line.size();
          line += "'" + value + "'" + follower.Text;
          // Alone, in a buffer of exactly its size; with a line after it;
          // and ending a block.
          const auto exact = std::make_unique<char[]>(line.size());
          std::copy(line.begin(), line.end(), exact.get());
          detail::TLexer alone{std::string_view(exact.get(), line.size())};
          check(alone, assigned, at, value, follower);
          if (follower.After == TTokenKind::End) {
            const std::string more = line + "\r\nend\r\n" + std::string(40, ' ');
            detail::TLexer whole{std::string_view(more)};
            check(whole, assigned, at, value,
                  {"", follower.Value, follower.OneRun, TTokenKind::Ident});
            // The line's line feed the last of the first block.
            const std::string big = std::string(detail::kBlockSize - 3 - line.size(), '\n') + line +
                                    "\r\nend" + std::string(detail::kBlockSize, '\n');
            TStringSource source(big);
            detail::TLexer sourced(source);
            check(sourced, assigned, at, value,
                  {"", follower.Value, follower.OneRun, TTokenKind::Ident});
          }
        }
      }
    }
    for (const char bad : {'\r', '\n', '\0'}) {
      std::string broken = "  '" + value + "'";
      broken.insert(3 + length / 2, 1, bad);
      detail::TLexer lex{std::string_view(broken)};
      EXPECT_THROW(lex.Next(), rtl::EParserError) << length;
    }
  }
}

}  // namespace

namespace {

// The property table's name comparison agrees with SameText on names of
// every length its word loads meet, equal, in another case, or with one
// byte changed at each place.
TEST(Scan, NamesCompareAsSameText) {
  using objecttext::detail::SameName;
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
  std::mt19937 random(3);
  for (std::size_t n = 0; n <= 20; ++n) {
    for (int round = 0; round < 50; ++round) {
      std::string a(n, 'a');
      for (char& c : a) c = letters[random() % letters.size()];
      std::string b = a;
      EXPECT_TRUE(SameName(a, b));
      for (std::size_t i = 0; i < n; ++i) {
        std::string other = a;
        other[i] = letters[random() % letters.size()];
        EXPECT_EQ(SameName(a, other), rtl::SameText(a, other)) << a << " " << other;
        other[i] = static_cast<char>(other[i] ^ 0x20);  // the case bit, or another character
        EXPECT_EQ(SameName(a, other), rtl::SameText(a, other)) << a << " " << other;
      }
      EXPECT_FALSE(SameName(a, a + "x"));
    }
  }
}

}  // namespace

namespace {

// The lexer's block word check agrees with SameText on the word, the word
// with one character changed at each place (to every identifier character,
// its case flipped among them), all in capitals, and one character longer
// or shorter.
template <std::size_t N>
void ExpectWordAsSameText(const char (&word)[N]) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
  const std::string plain = word;
  std::vector<std::string> texts = {plain, plain + "x", plain.substr(0, plain.size() - 1)};
  texts.push_back(plain);
  for (char& c : texts.back()) c = static_cast<char>(c & ~0x20);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    for (char c : letters) {
      texts.push_back(plain);
      texts.back()[i] = c;
    }
  }
  for (const std::string& text : texts) {
    if (!objecttext::detail::IsIdentStart(text[0])) continue;  // a number, not a word
    objecttext::detail::TLexer lex{std::string_view(text)};
    lex.Next();
    ASSERT_EQ(lex.Kind, objecttext::detail::TTokenKind::Ident) << text;
    EXPECT_EQ(lex.IsWord(word), rtl::SameText(text, plain)) << text;
  }
}

TEST(Scan, BlockWordsCompareAsSameText) {
  ExpectWordAsSameText("end");
  ExpectWordAsSameText("item");
  ExpectWordAsSameText("object");
  ExpectWordAsSameText("inline");
  ExpectWordAsSameText("inherited");
}

}  // namespace

namespace {

using objecttext::detail::TLexer;
using objecttext::detail::TTokenKind;

struct TExpectedToken {
  TTokenKind Kind;
  std::string Text;  // identifiers and numbers
  int Line;
  int Column;
  bool Assigned = false;  // identifiers: "=" follows, after one blank or none
};

// A text of lines with their tokens where they stand: line breaks of CR LF,
// LF alone, CR alone (a blank, not a break) and blank lines with or without
// blanks; indentation of 0 to 20 spaces, now and then with a tab or another
// blank in it; identifiers of 1 to 20 characters, some with an entry after
// them, its "=" between blanks of several kinds or none; and the text's end
// after a line break or right after a token.
struct TLinesText {
  std::string Text;
  std::vector<TExpectedToken> Tokens;
  int Line = 1;
  std::size_t LineStart = 0;

  void Add(TTokenKind kind, const std::string& text, const std::string& value = {}) {
    Tokens.push_back({kind, value, Line, static_cast<int>(Text.size() - LineStart) + 1});
    Text += text;
  }
  void Blanks(const std::string& blanks) {
    for (char c : blanks) {
      Text += c;
      if (c == '\n') {
        ++Line;
        LineStart = Text.size();
      }
    }
  }
};

TLinesText RandomLines(std::mt19937& random, std::size_t size) {
  const std::string breaks[] = {"\r\n",     "\r\n", "\r\n",          "\n",       "\r",
                                "\r\n\r\n", "\n\n", "\r\n  \t \r\n", "\n \x01\n"};
  const std::string starts = "abcxyzABCXYZ_";
  const std::string chars = starts + "0123456789";
  TLinesText t;
  while (t.Text.size() < size) {
    if (!t.Text.empty()) t.Blanks(breaks[random() % std::size(breaks)]);
    std::string indent(random() % 21, ' ');
    if (!indent.empty() && random() % 8 == 0)
      indent[random() % indent.size()] = "\t\x01\x1F"[random() % 3];
    t.Blanks(indent);
    std::string ident(1, starts[random() % starts.size()]);
    for (std::size_t n = random() % 20; n != 0; --n) ident += chars[random() % chars.size()];
    t.Add(TTokenKind::Ident, ident, ident);
    if (random() % 2 == 0) {
      // Mostly " = ", as written; else blanks the reading also takes.
      const std::string before[] = {" ", " ", "", "  ", "\t", "\r\n "};
      const std::string after[] = {" ", " ", "", "  ", "\t", "\r\n  ", " \x01"};
      const std::string& b = before[random() % std::size(before)];
      t.Tokens.back().Assigned = b.size() <= 1 && (b.empty() || b[0] == ' ');
      t.Blanks(b);
      t.Add(TTokenKind::Char, "=");
      if (t.Text.size() >= size) break;  // the text may end right after it
      t.Blanks(after[random() % std::size(after)]);
      if (random() % 2 == 0)
        t.Add(TTokenKind::String, "'" + ident + "'");
      else
        t.Add(TTokenKind::Integer, "1234", "1234");
    }
  }
  if (random() % 2 == 0) t.Blanks("\r\n");
  return t;
}

// Chunks of a few sizes, down to one character, so that blocks are filled
// in several reads.
class TChunkSource final : public objecttext::TTextSource {
 public:
  TChunkSource(std::string_view text, unsigned seed) : text_(text), random_(seed) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, text_.size(), std::size_t{1} + random_() % 3000});
    std::copy_n(text_.data(), n, buffer);
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
  std::mt19937 random_;
};

// With assign, every identifier is asked to pass the "=" after it, as the
// reading asks, and Next is called only where that is refused.
void ExpectTokens(TLexer& lex, const TLinesText& t, bool assign) {
  lex.Next();
  for (std::size_t i = 0; i != t.Tokens.size(); ++i) {
    const TExpectedToken& expected = t.Tokens[i];
    ASSERT_EQ(lex.Kind, expected.Kind) << "line " << expected.Line << " column " << expected.Column;
    if (expected.Kind == TTokenKind::Ident || expected.Kind == TTokenKind::Integer) {
      ASSERT_EQ(lex.Text, expected.Text);
    }
    ASSERT_EQ(lex.Line, expected.Line);
    ASSERT_EQ(lex.Place().Line, expected.Line);
    ASSERT_EQ(lex.Place().Column, expected.Column) << expected.Text;
    if (assign && expected.Kind == TTokenKind::Ident) {
      ASSERT_EQ(lex.SkipAssign(), expected.Assigned) << "line " << expected.Line;
      if (expected.Assigned) {
        if (lex.Stays()) {
          ASSERT_EQ(lex.Taken(), expected.Text);
        }
        ++i;  // the "=", passed with the token after it
        continue;
      }
      // Refused: the identifier is still the token.
      ASSERT_EQ(lex.Kind, TTokenKind::Ident);
      ASSERT_EQ(lex.Text, expected.Text);
    }
    lex.Next();
  }
  EXPECT_EQ(lex.Kind, TTokenKind::End);
}

// Every token, line and column of texts of several blocks, so that line
// starts meet block ends at every distance: over a whole text held in a
// buffer of exactly its size (a read past its end is a fault the address
// checks see) and over a source.
TEST(Scan, LineStartsKeepTokensAndPlaces) {
  std::mt19937 random(23);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const TLinesText t = RandomLines(random, 3 * objecttext::detail::kBlockSize);
    const auto exact = std::make_unique<char[]>(t.Text.size());
    std::copy(t.Text.begin(), t.Text.end(), exact.get());
    for (const bool assign : {false, true}) {
      SCOPED_TRACE(assign ? "with SkipAssign" : "with Next");
      TLexer whole{std::string_view(exact.get(), t.Text.size())};
      ExpectTokens(whole, t, assign);
      TChunkSource source(t.Text, static_cast<unsigned>(round));
      TLexer sourced{source};
      ExpectTokens(sourced, t, assign);
    }
  }
}

}  // namespace

namespace {

// A name held in a buffer of exactly its size, so that a load past its end
// is a fault the address checks see.
class TExactName {
 public:
  explicit TExactName(const std::string& name)
      : bytes_(std::make_unique<char[]>(name.size())), size_(name.size()) {
    std::copy(name.begin(), name.end(), bytes_.get());
  }
  std::string_view View() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

// The property table finds what the class's own lookup finds, for names of
// every size its keys meet and beyond: in declaration order (the expected
// one each time), in another case, with a byte changed, a byte longer or
// shorter, in random order, and for a class with names equal in some case
// (the first counts) and for one without properties.
TEST(Scan, PropertyTableFindsAsTheClass) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
  std::mt19937 random(29);
  std::vector<std::string> names;
  for (std::size_t n = 1; n <= 20; ++n) {
    std::string name(n, 'a');
    for (char& c : name) c = letters[random() % 52];
    names.push_back(name);
  }
  names.push_back(names[3]);  // the same name again: never found
  std::string other = names[9];
  for (char& c : other) c = static_cast<char>(c ^ 0x20);
  names.push_back(other);  // the same in another case: never found either
  names.push_back("");

  rtl::TClassInfo cls;
  for (const std::string& name : names) {
    rtl::TPropInfo p;
    p.Name = name;
    cls.Properties.push_back(p);
  }
  std::vector<std::string> queries;
  for (int pass = 0; pass < 2; ++pass)
    for (const std::string& name : names) queries.push_back(name);
  // Each variant after the name before it, so that it meets the expected
  // entry, the one it is a variant of.
  for (std::size_t k = 0; k < 20; ++k) {
    const std::string& name = names[k];
    const std::string& before = names[k == 0 ? 19 : k - 1];
    std::vector<std::string> variants = {name + "x", name.substr(0, name.size() - 1), name};
    for (char& c : variants.back()) c = static_cast<char>(c ^ 0x20);
    for (std::size_t i = 0; i < name.size(); ++i) {
      for (int round = 0; round < 4; ++round) {
        variants.push_back(name);
        variants.back()[i] = letters[random() % letters.size()];
      }
      variants.push_back(name);
      variants.back()[i] = static_cast<char>(variants.back()[i] ^ 0x20);
    }
    for (const std::string& v : variants) {
      queries.push_back(before);
      queries.push_back(v);
    }
  }
  for (int i = 0; i < 2000; ++i) queries.push_back(names[random() % names.size()]);

  objecttext::detail::TPropertyTable table(cls);
  for (const std::string& q : queries) {
    const TExactName exact(q);
    const objecttext::detail::TFound found = table.Find(exact.View());
    EXPECT_EQ(found.Prop, cls.FindProperty(exact.View())) << q;
  }

  const rtl::TClassInfo none;
  objecttext::detail::TPropertyTable empty(none);
  for (const std::string& q : {std::string(), std::string("a"), names[7]}) {
    const TExactName exact(q);
    EXPECT_EQ(empty.Find(exact.View()).Prop, nullptr);
  }
}

}  // namespace
