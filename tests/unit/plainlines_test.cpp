// The plain reading's short way through the writer's lines against the
// general path: each text read whole (the short way where it can), in pieces
// (the general path alone) and from its parsed tree gives the same values,
// the same failure at the same place and the same warnings, for texts that
// stop the short way in each of its ways.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/kept.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/rtl/exceptions.h>
#include "objecttext/plainvalues.h"
#include "support/piece_source.h"

namespace linestest {

struct TDot {
  std::int32_t X = 0;
  std::string Y;
};
OBJECTTEXT_DESCRIBE(TDot, X, Y)

struct TPair {
  std::int32_t P = 0;
  std::int32_t Q = 0;
};
OBJECTTEXT_DESCRIBE(TPair, P, Q)

struct TRow {
  std::string Name;
  std::int32_t Count = 0;
  std::int64_t Big = 0;
  double Value = 0;
  bool On = false;
  double Rough = 0;
  std::string Ansi;
  TDot Dot;
  objecttext::TKeptEntries Kept;
};
OBJECTTEXT_DESCRIBE(TRow, Name, Count, Big, Value, On, (Rough, objecttext::Digits15),
                    (Ansi, objecttext::Windows1252), Dot, Kept)

struct TSheet {
  std::string Title;
  std::vector<TRow> Rows;
  std::unique_ptr<TRow> One;
  std::int32_t Tail = 0;
  objecttext::TKeptEntries Kept;
};
OBJECTTEXT_DESCRIBE(TSheet, Title, Rows, One, Tail, Kept)

}  // namespace linestest

namespace {

using namespace objecttext;
using linestest::TPair;
using linestest::TRow;
using linestest::TSheet;

// What a reading gave: its failure and place, its warnings, and the values
// as the writer writes them (what was kept included) with the bits of each
// row's Rough, even after a failure.
struct TOutcome {
  std::string Failure;
  std::string Warnings;
  std::string Values;
  bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOutcome& o) {
  return out << "failure: " << o.Failure << "\nwarnings: " << o.Warnings << "\nvalues:\n"
             << o.Values;
}

template <class Read>
TOutcome Outcome(TUnknownPolicy policy, bool placed, Read read) {
  TOutcome outcome;
  TSheet sheet;
  std::vector<TReadWarning> warnings;
  TReadOptions options;
  options.Unknown = policy;
  options.Warnings = &warnings;
  try {
    read(sheet, options);
  } catch (const rtl::Exception& e) {
    outcome.Failure = std::string(e.ClassName()) + ": " + e.Message();
    if (placed && e.Place())
      outcome.Failure += " at " + std::to_string(e.Place()->Line) + ":" +
                         std::to_string(e.Place()->Column) + " " + e.Place()->Path;
  }
  for (const TReadWarning& w : warnings) {
    outcome.Warnings += w.Message + " " + w.Path;
    if (placed)
      outcome.Warnings += " at " + std::to_string(w.Line) + ":" + std::to_string(w.Column);
    outcome.Warnings += "\n";
  }
  outcome.Values = Write(sheet);
  // The text shows the 15 digits of Rough, not the double they came from.
  for (const TRow& row : sheet.Rows)
    outcome.Values += " " + std::to_string(std::bit_cast<std::uint64_t>(row.Rough));
  return outcome;
}

TOutcome Whole(std::string_view text, TUnknownPolicy policy, bool placed = true) {
  return Outcome(policy, placed,
                 [&](TSheet& sheet, const TReadOptions& options) { Read(text, sheet, options); });
}

TOutcome Pieces(std::string_view text, TUnknownPolicy policy) {
  return Outcome(policy, true, [&](TSheet& sheet, const TReadOptions& options) {
    testsupport::TPieceSource source(text, {5, 4096, 11});
    detail::ReadPlainPieces(source, *detail::TypeOf<TSheet>(), &sheet, options);
  });
}

// The tree keeps no places; a text that does not parse has no tree.
std::optional<TOutcome> FromTree(std::string_view text, TUnknownPolicy policy) {
  std::optional<TObjectTextNode> tree;
  try {
    tree = ParseObjectText(text);
  } catch (const rtl::Exception&) {
    return std::nullopt;
  }
  return Outcome(policy, false,
                 [&](TSheet& sheet, const TReadOptions& options) { Read(*tree, sheet, options); });
}

void ExpectAlike(std::string_view text) {
  for (TUnknownPolicy policy : {TUnknownPolicy::Fail, TUnknownPolicy::Skip, TUnknownPolicy::Keep}) {
    SCOPED_TRACE(testing::Message() << "policy " << static_cast<int>(policy) << ", text:\n"
                                    << text);
    const TOutcome whole = Whole(text, policy);
    EXPECT_EQ(whole, Pieces(text, policy));
    if (const std::optional<TOutcome> tree = FromTree(text, policy)) {
      EXPECT_EQ(Whole(text, policy, false), *tree);
    }
  }
}

// A sheet as the writer writes it, rows rows long.
std::string Written(int rows) {
  TSheet sheet;
  sheet.Title = "Sheet";
  sheet.Tail = 7;
  for (int i = 0; i < rows; ++i) {
    TRow& row = sheet.Rows.emplace_back();
    row.Name = "row " + std::to_string(i);
    row.Count = i + 1;
    row.Big = 1234567890123LL * (i + 1);
    row.Value = 41.50590614277426 + i * 0.000123456789;
    row.On = i % 2 == 0;
    row.Rough = 2.5 + i;
    row.Ansi = "caf\xE9";
    row.Dot.X = -i;
    row.Dot.Y = "y";
  }
  sheet.One = std::make_unique<TRow>();
  sheet.One->Name = "one";
  sheet.One->Count = 9;
  return Write(sheet);
}

// text with its first from replaced by to.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(PlainLines, TheWritersTextReadsBackWithEitherLineBreak) {
  const std::string text = Written(3);
  ASSERT_NE(text.find("\r\n"), std::string::npos);
  TSheet sheet;
  Read(text, sheet);
  EXPECT_EQ(Write(sheet), text);
  ExpectAlike(text);
  std::string lf = text;
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  ExpectAlike(lf);
}

// Each line below replaces the first of its kind in the written text: every
// one stops the short way there, or makes it leave the line before.
TEST(PlainLines, EachStopReadsAsTheGeneralPathReadsIt) {
  const std::string text = Written(3);
  const struct {
    std::string_view from, to;
  } cases[] = {
      // the order, the case and the name of the members
      {"      Count = 1\r\n      Big = 1234567890123\r\n",
       "      Big = 1234567890123\r\n      Count = 1\r\n"},
      {"      Count = 1\r\n", "      count = 1\r\n"},
      {"      Count = 1\r\n", "      Counts = 1\r\n"},
      {"      Count = 1\r\n", "      Dot.X = 5\r\n      Count = 1\r\n"},
      {"  Tail = 7\r\n", "  Inline = 1\r\n  Tail = 7\r\n"},
      {"  Tail = 7\r\n", "  Title = 'again'\r\n  Tail = 7\r\n"},
      // blanks
      {"      Count = 1\r\n", "      Count = 1\r      Big = 5\r\n"},
      {"      Count = 1\r\n", "\tCount = 1\r\n"},
      {"      Count = 1\r\n", "      Count  = 1\r\n"},
      {"      Count = 1\r\n", "      Count=1\r\n"},
      {"      Count = 1\r\n", "      Count = 1 \r\n"},
      {"      Count = 1\r\n", "      Count = 1\r\n\r\n"},
      {"      Count = 1\r\n", "      Count = 1\n"},
      // strings: joins, escapes, quotes, code 0, the wrong kind
      {"Name = 'row 0'", "Name = 'row' + ' 0'"},
      {"Name = 'row 0'\r\n", "Name = 'row 0'\r\n      + 'more'\r\n"},
      {"Name = 'row 0'", "Name = 'row'#48"},
      {"Name = 'row 0'", "Name = #65'row'"},
      {"Name = 'row 0'", "Name = 'it''s'"},
      {"Name = 'row 0'", std::string_view("Name = 'r\0w'", 12)},
      {"Name = 'row 0'", "Name = 'row 0"},
      {"Name = 'row 0'", "Name = 5"},
      {"Name = 'row 0'", "Name = '\xC3\xA9t\xC3\xA9'"},
      {"Ansi = 'caf'#233", "Ansi = 'caf\xE9'"},
      // integers
      {"Count = 1\r\n", "Count = 2147483648\r\n"},
      {"Count = 1\r\n", "Count = -2147483648\r\n"},
      {"Count = 1\r\n", "Count = $FF\r\n"},
      {"Count = 1\r\n", "Count = -\r\n"},
      {"Count = 1\r\n", "Count = 007\r\n"},
      {"Count = 1\r\n", "Count = 1.5\r\n"},
      {"Count = 1\r\n", "Count = 1 2\r\n"},
      {"Big = 1234567890123\r\n", "Big = 9223372036854775807\r\n"},
      {"Big = 1234567890123\r\n", "Big = 99999999999999999999\r\n"},
      {"Big = 1234567890123\r\n", "Big = -999999999999999999\r\n"},
      // doubles
      {"Value = 41.50590614277426\r\n", "Value = 41.505906142774263\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 4.150590614277426e1\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 1.\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = .5\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = -0.0\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = -0\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 12\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 1.5d\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 1.2345678901234567891\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 0.30000000000000004441\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 9007199254740993.0\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 'x'\r\n"},
      {"Rough = 2.5\r\n", "Rough = 0.1000000000000000055511\r\n"},
      {"Rough = 2.5\r\n", "Rough = 0.30000000000000004\r\n"},
      // rounded twice in the 15 digits' way, once in the exact way
      {"Rough = 2.5\r\n", "Rough = 8014364.288417459\r\n"},
      {"Value = 41.50590614277426\r\n", "Value = 8014364.288417459\r\n"},
      // bools
      {"On = True", "On = true"},
      {"On = True", "On = FALSE"},
      {"On = True", "On = Yes"},
      {"On = True", "On = True.X"},
      // items and blocks
      {"    end\r\n    item\r\n", "    END\r\n    Item\r\n"},
      {"    end\r\n    item\r\n", "    end\r\n    item [4]\r\n"},
      {"    end\r\n    item\r\n", "    end\r\n    item Name = 'same line'\r\n"},
      {"    end\r\n    item\r\n", "    end\r\n    item\r\n    end\r\n    item\r\n"},
      {"    end\r\n    item\r\n", "    end\r\n\r\n    item\r\n"},
      {"      Count = 9\r\n", "      Count = 9\r\n    end\r\n    item\r\n      Count = 10\r\n"},
      {"      Count = 1\r\n", "      Count = 1\r\n      Rows = <>\r\n"},
      {"      Count = 1\r\n", "      Count = 1\r\n  object Child: TRow\r\n  end\r\n"},
      {"  Tail = 7\r\n", "  Tail = 7\r\n  object Child: TRow\r\n    Count = 1\r\n  end\r\n"},
      {"object TSheet", "object TOther"},
  };
  for (const auto& c : cases) ExpectAlike(Replaced(text, c.from, c.to));
}

// A failure or a passed-over entry on the line after lines the short way
// took is placed on that line, and the text's end without a line break.
TEST(PlainLines, PlacesAfterTheShortWayAreTheGeneralPaths) {
  const std::string text = Written(2);
  for (std::string_view to :
       {"      Count = 'one'\r\n", "      Counts = 1\r\n", "      Count = 1 +\r\n"}) {
    const std::string changed = Replaced(text, "      Count = 2\r\n", to);
    ExpectAlike(changed);
    const TOutcome skipped = Whole(changed, TUnknownPolicy::Skip);
    EXPECT_NE(skipped.Failure + skipped.Warnings, "") << changed;
  }
  // The place of a failure counts every line the short way read.
  const TOutcome failed =
      Whole(Replaced(text, "      Count = 2\r\n", "      Count = 'x'\r\n"), TUnknownPolicy::Fail);
  std::size_t line = 1;
  for (char c : text.substr(0, text.find("      Count = 2\r\n"))) line += c == '\n';
  EXPECT_NE(failed.Failure.find(" at " + std::to_string(line) + ":15 Rows[1]"), std::string::npos)
      << failed.Failure;

  std::string open = text;
  while (open.back() == '\n' || open.back() == '\r') open.pop_back();
  ExpectAlike(open);
  ExpectAlike(open.substr(0, open.find("      Count = 2") + 15));
  ExpectAlike(open.substr(0, open.find("      Count = 2") + 17));
}

// Texts longer than a block, so that lines meet the blocks' ends, and one
// failure in each of their blocks in turn.
TEST(PlainLines, LongTextsReadAlikeAcrossBlocks) {
  const std::string text = Written(60);
  ASSERT_GT(text.size(), 3 * 4096);
  ExpectAlike(text);
  for (std::size_t at = 4000; at < text.size(); at += 4096) {
    const std::size_t line = text.find("Big = ", at);
    if (line == std::string::npos) break;
    std::string changed = text;
    changed.replace(line, 6, "Big = 'x' + ");
    ExpectAlike(changed);
    changed = text;
    changed.replace(line, 3, "big");
    ExpectAlike(changed);
  }
}

// The short way's doubles: the same bits as the general rounding, for
// decimals of 1 to 19 digits with the point anywhere among them, in both
// forms, and for a few where the ways part.
TEST(PlainLines, DoublesAreTheGeneralRoundings) {
  std::mt19937_64 random(7);
  std::string text = "object TSheet\r\n  Rows = <\r\n";
  auto item = [&](const std::string& number) {
    text +=
        "    item\r\n      Value = " + number + "\r\n      Rough = " + number + "\r\n    end\r\n";
  };
  for (const char* number :
       {"0.1", "1.7976931348623157", "2.2250738585072014", "9007199254740992.0",
        "9007199254740993.0", "9007199254740994.5", "0.000000000000000001", "4.9406564584124654",
        "-41.505906142774263", "99999999999999999.9", "8014364.288417459", "-0.0", "0.0"})
    item(number);
  for (int i = 0; i < 20000; ++i) {
    const int count = 1 + static_cast<int>(random() % 19);
    std::string digits;
    for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + random() % 10);
    if (count > 1) digits.insert(1 + random() % (count - 1), 1, '.');
    item(random() % 2 ? digits : "-" + digits);
  }
  // Decimals at a half between two doubles of 54 bits and a unit or two of
  // the last digit beside it, where the product's bits run into the ones it
  // cannot tell; and doubles read exactly (fewer bits).
  auto decimal = [](std::uint64_t digits, int fraction) {
    std::string text = std::to_string(digits);
    if (text.size() <= static_cast<std::size_t>(fraction))
      text.insert(0, static_cast<std::size_t>(fraction) + 1 - text.size(), '0');
    text.insert(text.size() - static_cast<std::size_t>(fraction), 1, '.');
    return text;
  };
  for (int i = 0; i < 400; ++i) {
    const int fraction = 1 + i % 4;
    std::uint64_t pow5 = 1;
    for (int k = 0; k < fraction; ++k) pow5 *= 5;
    const int bits = 50 + static_cast<int>(random() % 5);  // 54: a half; fewer: exact
    const std::uint64_t h =
        (std::uint64_t{1} << (bits - 1)) | random() % (std::uint64_t{1} << (bits - 1)) | 1;
    for (int shift = 0; shift < 8; ++shift) {
      if ((h << shift) >> shift != h || (h << shift) > (10000000000000000000u - 3) / pow5) break;
      const std::uint64_t digits = (h << shift) * pow5;
      for (int delta = -2; delta <= 2; ++delta)
        item(decimal(digits + static_cast<std::uint64_t>(delta), fraction));
    }
  }
  text += "  >\r\nend\r\n";
  TSheet fast, general;
  Read(text, fast);
  testsupport::TPieceSource source(text);
  detail::ReadPlainPieces(source, *detail::TypeOf<TSheet>(), &general);
  ASSERT_EQ(fast.Rows.size(), general.Rows.size());
  for (std::size_t i = 0; i < fast.Rows.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.Rows[i].Value),
              std::bit_cast<std::uint64_t>(general.Rows[i].Value))
        << i;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.Rows[i].Rough),
              std::bit_cast<std::uint64_t>(general.Rows[i].Rough))
        << i;
  }
}

// A description made otherwise than by OBJECTTEXT_DESCRIBE may hold two
// names that differ only in case; a name then finds the first of them from
// where the search begins, as it does on the general path.
TEST(PlainLines, NamesTheSameButForCaseFindTheFirst) {
  const TPlainType& pair = *detail::TypeOf<TPair>();
  TPlainMember members[2] = {pair.Members[0], pair.Members[1]};
  members[1].Name = "p";
  const TPlainType twice{pair.Name, members, 2, pair.Defaults};
  for (std::string_view text : {"object TPair\r\n  p = 5\r\n  P = 6\r\nend\r\n",
                                "object TPair\r\n  P = 5\r\n  p = 6\r\n  p = 7\r\nend\r\n"}) {
    TPair fast, general;
    ReadPlain(text, twice, &fast);
    testsupport::TPieceSource source(text);
    detail::ReadPlainPieces(source, twice, &general);
    EXPECT_EQ(fast.P, general.P) << text;
    EXPECT_EQ(fast.Q, general.Q) << text;
  }
}

}  // namespace
