// A struct derived from a described one is not described by its base's
// description: written as its base, it would lose its own members.
#include <string>

#include <objecttext/plain.h>

namespace shelf {
struct TBox {
  std::string Label;
};
OBJECTTEXT_DESCRIBE(TBox, Label)
struct TCrate : TBox {
  int Slats = 0;
};
}  // namespace shelf

int main() {
  return static_cast<int>(objecttext::Write(shelf::TCrate{}).size());
}
