// Two members may not share a name in the text, whatever the case of its letters.
#include <string>

#include <objecttext/plain.h>

namespace shelf {
struct TBox {
  std::string Label;
  std::string Caption;
};
OBJECTTEXT_DESCRIBE(TBox, Label, (Caption, objecttext::Named("LABEL")))
}  // namespace shelf

int main() {
  return static_cast<int>(objecttext::Write(shelf::TBox{}).size());
}
