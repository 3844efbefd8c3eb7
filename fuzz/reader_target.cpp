// Any bytes into StringToClasses: a new component or one of the declared
// failure kinds; LeakSanitizer sees what a failure leaves behind.
#include "fuzz_target.h"
#include "objecttext/conversions.h"
#include "rtl/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto component = objecttext::StringToClasses(fuzzing::AsText(data, size));
    if (!component) fuzzing::Fail("StringToClasses returned no component", "");
  } catch (const rtl::EParserError&) {
  } catch (const rtl::EConvertError&) {
  } catch (const rtl::EReadError&) {
  } catch (const rtl::EClassNotFound&) {
  } catch (const rtl::EComponentError&) {
  } catch (const rtl::EOverflow&) {
  }
  return 0;
}
