// Any bytes into the parser: a tree or one of the two parse failures. Any
// other exception escapes and ends the run. The same text handed over in
// small pieces must give the same outcome. The piece size is the input's
// last byte, taken apart from the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>

#include <objecttext/parser.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/writer.h>
#include "fuzz_target.h"
#include "support/piece_source.h"

namespace {

template <class Parse>
std::string Outcome(Parse parse) {
  try {
    return "tree\n" + objecttext::FormatObjectText(parse());
  } catch (const rtl::EParserError& e) {
    return "EParserError\n" + e.Message();
  } catch (const rtl::EConvertError& e) {
    return "EConvertError\n" + e.Message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto piece = input.ConsumeIntegralInRange<std::size_t>(1, 13);
  const std::string text = input.ConsumeRemainingBytesAsString();
  const std::string whole = Outcome([&] { return objecttext::ParseObjectText(text); });
  testsupport::TPieceSource source(text, {piece});
  const std::string pieces = Outcome([&] { return objecttext::ParseObjectText(source); });
  if (whole != pieces)
    fuzzing::Fail("text in pieces parses differently", whole + "\n----\n" + pieces);
  return 0;
}
