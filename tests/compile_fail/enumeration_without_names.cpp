// An enumeration property needs the names it is written with.
#include <objecttext/rtl/classes.h>

enum class TMood { Calm, Busy };

class TDesk : public rtl::TComponent {
  OBJECTTEXT_CLASS(TDesk, rtl::TComponent)

 public:
  using Inherited::Inherited;
  TMood Mood = TMood::Calm;
  static auto Published() { return rtl::Properties(rtl::Prop<&TDesk::Mood>("Mood")); }
};

int main() {
  return static_cast<int>(TDesk::StaticClass().Properties.size());
}
