// A sub-object whose class lacks its own declaration would be written and
// read with its base's properties alone.
#include <objecttext/rtl/classes.h>

class TFrame : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TFrame, rtl::TPersistent)
};

class TRoundFrame : public TFrame {
 public:
  std::int32_t Radius = 0;
  static auto Published() { return rtl::Properties(rtl::Prop<&TRoundFrame::Radius>("Radius")); }
};

class TPicture : public rtl::TComponent {
  OBJECTTEXT_CLASS(TPicture, rtl::TComponent)

 public:
  using Inherited::Inherited;
  TRoundFrame Frame;
  static auto Published() { return rtl::Properties(rtl::Prop<&TPicture::Frame>("Frame")); }
};

int main() {
  return static_cast<int>(TPicture::StaticClass().Properties.size());
}
