// An inherited member and the struct's own may not share a name in the text,
// whatever the case of its letters.
#include <string>

#include <objecttext/boost_describe.h>

namespace shelf {
struct TBox {
  std::string Label;
};
BOOST_DESCRIBE_STRUCT(TBox, (), (Label))
struct TCrate : TBox {
  std::string LABEL;
};
BOOST_DESCRIBE_STRUCT(TCrate, (TBox), (LABEL))
}  // namespace shelf

int main() {
  return static_cast<int>(objecttext::Write(shelf::TCrate{}).size());
}
