// Every member type and option, described right: this has to compile, so
// that the refusals beside it fail for their own reasons.
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <objecttext/plain.h>
#include <objecttext/rtl/classes.h>

namespace shelf {
enum class TColor { Red, Blue };
// The parameter has no name because only its type matters: it picks this overload. The names stand
// in enumerator order, so Red, value 0, is written "Red" and Blue, value 1, "Blue".
constexpr auto EnumNames(TColor) {
  return rtl::Names("Red", "Blue");
}
struct TLid {
  bool Open = false;
};
OBJECTTEXT_DESCRIBE(TLid, Open)
struct TBox {
  std::string Label;
  std::string Caption;
  int Count = 0;
  long long Big = 0;
  double Width = 0;
  float Depth = 0;
  TColor Color = TColor::Red;
  rtl::TSet<TColor> Colors;
  std::vector<std::byte> Data;
  TLid Lid;
  std::vector<TLid> Lids;
  std::deque<TLid> Spare;
  std::array<int, 3> Corners{};
  std::vector<std::string> Tags;
  std::optional<int> Weight;
  std::unique_ptr<TLid> Extra;
  std::map<std::string, TLid> Named;
  std::unordered_map<std::string, std::vector<double>> Series;
};
// Takes a pointer so that the overload is picked by type, without a TBox being made.
constexpr auto FormerNames(const TBox*) {
  return rtl::Names("TCrate", "TCase");
}
// Caption may be a former name here because Named("Title") gives the member another current name;
// two names of one struct that differ at most in case are refused.
OBJECTTEXT_DESCRIBE(TBox, Label,
                    (Caption, objecttext::Named("Title"), objecttext::Formerly("Caption"),
                     objecttext::Formerly("Heading"), objecttext::Windows1252),
                    (Count, objecttext::Formerly("Number")), Big, (Width, objecttext::Digits15),
                    (Depth, objecttext::Exact), Color, Colors, Data, Lid, Lids, Spare, Corners,
                    Tags, Weight, Extra, Named, Series)
}  // namespace shelf

int main() {
  shelf::TBox box;
  // The two calls cover both forms of Read: one fills an existing struct, the other returns a new
  // one.
  objecttext::Read(objecttext::Write(box), box);
  return static_cast<int>(objecttext::Read<shelf::TBox>(objecttext::Write(box, "Box")).Count);
}
