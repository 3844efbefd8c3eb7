// A Published() without static is never called: the class would publish
// nothing and be written without its properties.
#include <objecttext/rtl/classes.h>

class TNote : public rtl::TComponent {
  OBJECTTEXT_CLASS(TNote, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string Title;
  auto Published() { return rtl::Properties(rtl::Prop<&TNote::Title>("Title")); }
};

int main() {
  return static_cast<int>(TNote::StaticClass().Properties.size());
}
