#include "objecttext/scan.h"

#include "objecttext/lexer.h"
#include "objecttext/numberread.h"
#include "objecttext/propertytable.h"

#include <gtest/gtest.h>

#include <cstddef>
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
#if defined(OBJECTTEXT_SCAN_SSE2)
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
    if (random() % 4 != 0) number += "." + digits(random() % 21);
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
