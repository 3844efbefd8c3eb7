// A member of a type the text cannot hold is refused by its name.
#include <list>
#include <string>

#include <objecttext/plain.h>

namespace shelf {
struct TBox {
  std::string Label;
  std::list<int> Sizes;
};
OBJECTTEXT_DESCRIBE(TBox, Label, Sizes)
}  // namespace shelf

int main() {
  return static_cast<int>(objecttext::Write(shelf::TBox{}).size());
}
