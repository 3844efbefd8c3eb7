// A typed read of a class that lacks its own declaration would take any text
// of its base.
#include <objecttext/conversions.h>

class TNote : public rtl::TComponent {
 public:
  using TComponent::TComponent;
};

int main() {
  return objecttext::StringToClasses<TNote>("object TNote end") ? 0 : 1;
}
