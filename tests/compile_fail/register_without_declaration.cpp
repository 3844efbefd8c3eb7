// A class without its own declaration would be registered and written as
// its base.
#include <objecttext/rtl/registry.h>

class TNote : public rtl::TComponent {
 public:
  using TComponent::TComponent;
};

int main() {
  rtl::RegisterClass<TNote>();
}
