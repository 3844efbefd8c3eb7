// Any bytes into StringToClasses: a new component or one of the declared
// failure kinds; LeakSanitizer sees what a failure leaves behind. Reading
// while parsing must end exactly as parsing the tree first and reading it:
// the same object text, or the same failure with the same message.
#include <functional>
#include <memory>
#include <string>

#include "fuzz_target.h"
#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>

namespace {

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
  return 0;
}
