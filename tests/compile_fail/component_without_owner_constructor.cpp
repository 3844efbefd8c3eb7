// A component class that cannot be made from its owner could be registered
// but never read.
#include <objecttext/rtl/classes.h>

class TNoOwner : public rtl::TComponent {
  OBJECTTEXT_CLASS(TNoOwner, rtl::TComponent)

 public:
  TNoOwner() : TComponent(nullptr) {}
};

int main() {
  TNoOwner c;
  return static_cast<int>(c.ClassName().size());
}
