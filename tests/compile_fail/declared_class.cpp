// The counterpart of the refused declarations: every kind, declared right,
// compiles.
#include <objecttext/rtl/registry.h>
#include "every_kind.h"

class TNote : public rtl::TComponent {
  OBJECTTEXT_CLASS(TNote, rtl::TComponent)

 public:
  using Inherited::Inherited;
};

int main() {
  rtl::RegisterClass<TNote>();
  rtl::RegisterClass<everykind::TEveryKind>();
}
