// A plain struct of the tests' own with a member of every type the text
// holds, and a struct nested in it, described the way a user describes them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <objecttext/plain.h>
#include <objecttext/rtl/classes.h>

namespace plaintest {

enum class TShade { Red, Green, Blue };
// Names are matched to enumerators by position: Green has the value 1 and takes the second name. A
// new enumerator needs its name at the same place.
constexpr auto EnumNames(TShade) {
  return rtl::Names("Red", "Green", "Blue");
}
enum class TStyle : std::uint8_t { Bold, Italic, Underline };
constexpr auto EnumNames(TStyle) {
  return rtl::Names("Bold", "Italic", "Underline");
}

struct TFont {
  std::int32_t Size = 10;
  TShade Color = TShade::Red;
  rtl::TSet<TStyle> Style;
  // The defaulted comparison takes in each member, so one added later is compared without a change
  // here. TAll has its comparison written out and needs one.
  friend bool operator==(const TFont&, const TFont&) = default;
};
OBJECTTEXT_DESCRIBE(TFont, Size, Color, Style)

struct TEntry {
  std::string Caption;
  bool Checked = false;
  TFont Font;
  friend bool operator==(const TEntry&, const TEntry&) = default;
};
OBJECTTEXT_DESCRIBE(TEntry, Caption, Checked, Font)

struct TAll {
  std::string Title;
  std::string Ansi;
  std::int32_t Count = 0;
  std::int64_t Big = 0;
  bool Locked = false;
  double Ratio = 0;
  double Rough = 0;
  float Scale = 0;
  TShade Shade = TShade::Red;
  rtl::TSet<TStyle> Styles;
  std::vector<std::byte> Data;
  TFont Font;
  std::vector<TEntry> Entries;
  std::deque<TEntry> Queue;
  std::vector<std::int32_t> Numbers;
  std::array<double, 2> Pair{};
  std::vector<std::string> Words;
  std::vector<std::vector<TShade>> Grid;
  std::optional<std::string> Note;
  std::optional<double> Limit;
  std::optional<TFont> Override;
  std::unique_ptr<TEntry> Extra;
  std::map<std::string, std::int32_t> Scores;
  std::unordered_map<std::string, TFont> Fonts;
  std::int32_t Level = 1;  // a default other than zero
};
// The option of Rough limits it to 15 digits: 0.1 + 0.2, which needs 17 to come back exactly,
// would be written as 0.3. A test that compares Rough after a round trip has to choose a value
// that 15 digits can carry.
OBJECTTEXT_DESCRIBE(TAll, Title, (Ansi, objecttext::Windows1252),
                    (Count, objecttext::Named("Total")), Big, Locked, Ratio,
                    (Rough, objecttext::Digits15), Scale, Shade, Styles, Data, Font, Entries, Queue,
                    Numbers, Pair, Words, Grid, Note, Limit, Override, Extra, Scores, Fonts, Level)

inline bool operator==(const TAll& a, const TAll& b) {
  // Comparing bit patterns tells -0.0 from 0.0, which == takes as equal, and lets a NaN equal
  // itself, which == does not.
  auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  auto fbits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  // Extra is compared by what it points to, since == on two unique_ptr compares addresses: both
  // empty are equal, one empty is not. Pair and Limit use plain ==, so a NaN in either makes two
  // structs differ. A member added to TAll must be added here too, or a loss in it goes unnoticed.
  return a.Title == b.Title && a.Ansi == b.Ansi && a.Count == b.Count && a.Big == b.Big &&
         a.Locked == b.Locked && bits(a.Ratio) == bits(b.Ratio) && a.Rough == b.Rough &&
         fbits(a.Scale) == fbits(b.Scale) && a.Shade == b.Shade && a.Styles == b.Styles &&
         a.Data == b.Data && a.Font == b.Font && a.Entries == b.Entries && a.Queue == b.Queue &&
         a.Numbers == b.Numbers && a.Pair == b.Pair && a.Words == b.Words && a.Grid == b.Grid &&
         a.Note == b.Note && a.Limit == b.Limit && a.Override == b.Override &&
         (a.Extra && b.Extra ? *a.Extra == *b.Extra : !a.Extra && !b.Extra) &&
         a.Scores == b.Scores && a.Fonts == b.Fonts && a.Level == b.Level;
}

}  // namespace plaintest
