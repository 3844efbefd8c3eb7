// The counterpart of the refused declarations: every kind, declared right,
// compiles, and so do a typed collection and a typed read.
#include <objecttext/conversions.h>
#include <objecttext/rtl/registry.h>
#include "every_kind.h"

class TNote : public rtl::TComponent {
  OBJECTTEXT_CLASS(TNote, rtl::TComponent)

 public:
  using Inherited::Inherited;
  rtl::TCollectionOf<everykind::TEntry> Entries;
  static auto Published() { return rtl::Properties(rtl::Prop<&TNote::Entries>("Entries")); }
};

int main() {
  rtl::RegisterClass<TNote>();
  rtl::RegisterClass<everykind::TEveryKind>();
  std::unique_ptr<TNote> note = objecttext::StringToClasses<TNote>("object TNote end");
  int checked = 0;
  for (const everykind::TEntry& entry : note->Entries) checked += entry.Checked ? 1 : 0;
  return checked + (note->Entries.Add().Checked ? 1 : 0);
}
