// A former name is looked up like a current one, so it may be no other name
// of the same struct, whatever the case of its letters.
#include <string>

#include <objecttext/plain.h>

namespace shelf {
struct TBox {
  std::string Label;
  std::string Caption;
};
OBJECTTEXT_DESCRIBE(TBox, Label, (Caption, objecttext::Formerly("LABEL")))
}  // namespace shelf

int main() {
  return static_cast<int>(objecttext::Write(shelf::TBox{}).size());
}
