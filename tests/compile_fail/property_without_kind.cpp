// A published field of a type the object text cannot carry.
#include <vector>

#include <objecttext/rtl/classes.h>

class TNumbers : public rtl::TComponent {
  OBJECTTEXT_CLASS(TNumbers, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::vector<int> Values;
  static auto Published() { return rtl::Properties(rtl::Prop<&TNumbers::Values>("Values")); }
};

int main() {
  return static_cast<int>(TNumbers::StaticClass().Properties.size());
}
