// Writing what was read and reading it again changes nothing more:
// - a parsed tree, formatted, parsed and formatted again, gives the same text;
// - a text that reads into a TTrackData, written and read again, gives an
//   object with the same text and the same listing.
#include <algorithm>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/writer.h>
#include "fuzz_target.h"
#include "support/listing.h"
#include "trackdata/UTTrackData.h"

namespace {

// The parser takes no line of more than 4094 characters from a long text, and
// the writer puts a whole set on one line: a long set cannot come back.
bool HasUnreadableLine(std::string_view text) {
  if (text.size() < 4096) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (end - start > 4094) return true;
    start = end + 1;
  }
  return false;
}

// Numbers are written with 15 significant digits, rounded half away from
// zero. At the very top of the currency's range that rounding leaves the
// range: the largest counts are written 9.22337203685478E18c, which does not
// read back. (Doubles there are written with the digits that give them back.)
bool IsTopOfRangeRounding(const rtl::Exception& e, std::string_view text) {
  std::string_view m = e.Message();
  constexpr std::string_view head = "'";
  constexpr std::string_view tail = "' is not a valid floating point value";
  if (m.substr(0, head.size()) != head || !m.ends_with(tail)) return false;
  const std::string number(m.substr(head.size(), m.size() - head.size() - tail.size()));
  return number.ends_with("E18") && text.find(number + "c") != std::string_view::npos;
}

// A dotted name (property path, identifier value) longer than 255
// characters is cut to its first 255, which may end with the dot; written
// back, that dot stands before " = " or a line break and cannot be read.
bool NameCutAfterDot(std::string_view name) {
  return name.size() == objecttext::MaxNameLength && name.back() == '.';
}
bool HasNameCutAfterDot(const objecttext::TObjectTextValue& value);
bool HasNameCutAfterDot(const std::vector<objecttext::TObjectTextProperty>& properties) {
  return std::any_of(properties.begin(), properties.end(), [](const auto& p) {
    return NameCutAfterDot(p.Name) || HasNameCutAfterDot(p.Value);
  });
}
bool HasNameCutAfterDot(const objecttext::TObjectTextValue& value) {
  using objecttext::TValueKind;
  switch (value.Kind()) {
    case TValueKind::Ident:
      return NameCutAfterDot(value.Name());
    case TValueKind::List:
      return std::any_of(value.Values().begin(), value.Values().end(),
                         [](const auto& v) { return HasNameCutAfterDot(v); });
    case TValueKind::Collection:
      return std::any_of(value.Items().begin(), value.Items().end(),
                         [](const auto& item) { return HasNameCutAfterDot(item.Properties); });
    default:
      return false;
  }
}
bool HasNameCutAfterDot(const objecttext::TObjectTextNode& node) {
  return HasNameCutAfterDot(node.Properties) ||
         std::any_of(node.Children.begin(), node.Children.end(),
                     [](const auto& child) { return HasNameCutAfterDot(child); });
}

void TreeRoundTrip(std::string_view input) {
  std::string t1;
  bool cutAfterDot = false;
  try {
    const objecttext::TObjectTextNode tree = objecttext::ParseObjectText(input);
    cutAfterDot = HasNameCutAfterDot(tree);
    t1 = objecttext::FormatObjectText(tree);
  } catch (const rtl::EParserError&) {
    return;
  } catch (const rtl::EConvertError&) {
    return;
  }
  std::string t2;
  try {
    t2 = objecttext::FormatObjectText(objecttext::ParseObjectText(t1));
  } catch (const rtl::EParserError& e) {
    if (HasUnreadableLine(t1)) return;
    if (cutAfterDot && e.Message().starts_with("Identifier expected")) return;
    fuzzing::Fail("formatted text does not parse: " + e.Message(), t1);
  } catch (const rtl::EConvertError& e) {
    if (IsTopOfRangeRounding(e, t1)) return;
    fuzzing::Fail("formatted text does not parse: " + e.Message(), t1);
  }
  if (t1 != t2) fuzzing::Fail("format of parse of formatted text differs", t1 + "\n----\n" + t2);
}

void ObjectRoundTrip(std::string_view input) {
  std::unique_ptr<rtl::TComponent> first;
  try {
    first = objecttext::StringToClasses(input);
  } catch (const rtl::Exception&) {
    return;  // which failures may come is the reader target's concern
  }
  auto* data1 = dynamic_cast<trackdata::TTrackData*>(first.get());
  if (data1 == nullptr) return;
  // A Name entry may give a name longer than object text holds; the header
  // brings back its first 255 characters, still an identifier.
  if (data1->Name().size() > objecttext::MaxNameLength)
    data1->SetName(data1->Name().substr(0, objecttext::MaxNameLength));
  const std::string s1 = objecttext::ClassesToString(*data1);
  std::unique_ptr<rtl::TComponent> second;
  try {
    second = objecttext::StringToClasses(s1);
  } catch (const rtl::Exception& e) {
    fuzzing::Fail("written object does not read back: " + e.Message(), s1);
  }
  auto* data2 = dynamic_cast<trackdata::TTrackData*>(second.get());
  if (data2 == nullptr) fuzzing::Fail("written object reads back as another class", s1);
  const std::string s2 = objecttext::ClassesToString(*data2);
  if (s1 != s2) fuzzing::Fail("written object reads back with another text", s1 + "\n----\n" + s2);
  const std::string l1 = testsupport::ListingText(*data1), l2 = testsupport::ListingText(*data2);
  if (l1 != l2)
    fuzzing::Fail("written object reads back with another listing", l1 + "\n----\n" + l2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzing::AsText(data, size);
  TreeRoundTrip(input);
  ObjectRoundTrip(input);
  return 0;
}
