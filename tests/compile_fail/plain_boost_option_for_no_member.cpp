// An option for a member that the struct does not have is refused, naming it.
#include <array>
#include <string>

#include <objecttext/boost_describe.h>

namespace shelf {
struct TBox {
  std::string Label;
  double Width = 0;
};
BOOST_DESCRIBE_STRUCT(TBox, (), (Label, Width))
constexpr auto MemberOptions(const TBox*) {
  return std::array{objecttext::Options("Width", objecttext::Digits15),
                    objecttext::Options("Lable", objecttext::Named("Caption"))};
}
}  // namespace shelf

int main() {
  return static_cast<int>(objecttext::Write(shelf::TBox{}).size());
}
