// A type is written only once it is described.
#include <string>

#include <objecttext/plain.h>

namespace shelf {
struct TBox {
  std::string Label;
};
}  // namespace shelf

int main() {
  return static_cast<int>(objecttext::Write(shelf::TBox{}).size());
}
