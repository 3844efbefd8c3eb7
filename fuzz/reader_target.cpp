// Any bytes into StringToClasses: a new component or one of the declared
// failure kinds; LeakSanitizer sees what a failure leaves behind. Reading
// while parsing must end exactly as parsing the tree first and reading it:
// the same object text, or the same failure with the same message. Besides
// the track data classes, TKinds stands at the head of texts: a class with a
// property of every kind, a sub-object and items of its own; what reads into
// one is written and read again to the same text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include "fuzz_target.h"

namespace {

enum class TTone { Red, Green, Blue };
constexpr auto EnumNames(TTone) {
  return rtl::Names("Red", "Green", "Blue");
}
enum class TMark { Bold, Italic, Underline };
constexpr auto EnumNames(TMark) {
  return rtl::Names("Bold", "Italic", "Underline");
}

class TPen : public rtl::TPersistent {
  OBJECTTEXT_CLASS(TPen, rtl::TPersistent)

 public:
  std::int32_t Width = 1;
  TTone Tone = TTone::Red;
  rtl::TSet<TMark> Marks;
  std::string Label;
  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TPen::Width>("Width").Default(1), Prop<&TPen::Tone>("Tone"),
                           Prop<&TPen::Marks>("Marks").Default({}),
                           Prop<&TPen::Label>("Label").Unicode());
  }
};

class TStep : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TStep, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  bool Done = false;
  float Weight = 0;
  std::vector<std::byte> Blob;
  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(Prop<&TStep::Done>("Done"), Prop<&TStep::Weight>("Weight"),
                           Prop<&TStep::Blob>("Blob"));
  }
};

class TKinds : public rtl::TComponent {
  OBJECTTEXT_CLASS(TKinds, rtl::TComponent)

 public:
  explicit TKinds(rtl::TComponent* owner) : TComponent(owner), Steps(TStep::StaticClass()) {}
  std::string Text;
  std::int32_t Number = 0;
  double Real = 0.5;
  bool Flag = false;
  TTone Tone = TTone::Green;
  rtl::TSet<TMark> Marks{TMark::Italic};
  std::int64_t Big = 0;
  float Small = 0;
  std::string Wide;
  std::vector<std::byte> Bytes;
  TPen Pen;
  rtl::TCollection Steps;
  std::int64_t Counted() const { return counted_; }
  void SetCounted(std::int64_t v) { counted_ = v; }
  bool HasText() const { return !Text.empty(); }

  static auto Published() {
    using rtl::Prop;
    return rtl::Properties(
        Prop<&TKinds::Text>("Text").Stored<&TKinds::HasText>(), Prop<&TKinds::Number>("Number"),
        Prop<&TKinds::Real>("Real").Default(0.5), Prop<&TKinds::Flag>("Flag").Default(false),
        Prop<&TKinds::Tone>("Tone").Default(TTone::Green),
        Prop<&TKinds::Marks>("Marks").Default({TMark::Italic}), Prop<&TKinds::Big>("Big"),
        Prop<&TKinds::Small>("Small"), Prop<&TKinds::Wide>("Wide").Unicode(),
        Prop<&TKinds::Bytes>("Bytes"), Prop<&TKinds::Pen>("Pen"), Prop<&TKinds::Steps>("Steps"),
        Prop<&TKinds::Counted, &TKinds::SetCounted>("Counted").Default(0));
  }

 private:
  std::int64_t counted_ = 0;
};

const bool kRegistered = [] {
  rtl::RegisterClass<TKinds>();
  return true;
}();

std::string Outcome(const std::function<std::unique_ptr<rtl::TComponent>()>& read) {
  try {
    auto component = read();
    if (!component) fuzzing::Fail("reading returned no component", "");
    return component->ClassName() + "\n" + objecttext::ClassesToString(*component);
  } catch (const rtl::EParserError& e) {
    return "EParserError: " + e.Message();
  } catch (const rtl::EConvertError& e) {
    return "EConvertError: " + e.Message();
  } catch (const rtl::EReadError& e) {
    return "EReadError: " + e.Message();
  } catch (const rtl::EClassNotFound& e) {
    return "EClassNotFound: " + e.Message();
  } catch (const rtl::EComponentError& e) {
    return "EComponentError: " + e.Message();
  } catch (const rtl::EOverflow& e) {
    return "EOverflow: " + e.Message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  const std::string streamed = Outcome([&] { return objecttext::StringToClasses(text); });
  const std::string fromTree =
      Outcome([&] { return objecttext::ReadObjectTextNode(objecttext::ParseObjectText(text)); });
  if (streamed != fromTree)
    fuzzing::Fail("reading while parsing differs from reading the tree",
                  streamed + "\n----\n" + fromTree);
  // What a TKinds was written as reads back to the same text: every kind's
  // written form is one that reading takes. (A double at the top of its range
  // is written rounded up past it, as for the track data; a name from a Name
  // entry can be longer than a header holds.)
  constexpr std::string_view kKinds = "TKinds\n";
  if (!streamed.starts_with(kKinds)) return 0;
  const std::string written = streamed.substr(kKinds.size());
  if (written.find("1.79769313486232E308") != std::string::npos ||
      written.find("\r\n") > objecttext::MaxNameLength + 16)
    return 0;
  const std::string again = Outcome([&] { return objecttext::StringToClasses(written); });
  if (again != streamed)
    fuzzing::Fail("a TKinds reads back with another text", streamed + "\n----\n" + again);
  return 0;
}
