// Any bytes into the parser: a tree or one of the two parse failures. Any
// other exception escapes and ends the run. The same text handed over in
// small pieces must give the same outcome.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include <objecttext/parser.h>
#include <objecttext/writer.h>
#include <objecttext/rtl/exceptions.h>

namespace {

// Hands the text over at most piece characters at a time.
class TPieceSource final : public objecttext::TTextSource {
 public:
  TPieceSource(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, piece_, text_.size()});
    if (n != 0) std::memcpy(buffer, text_.data(), n);  // an empty text may have no data
    text_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view text_;
  std::size_t piece_;
};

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
  const std::string_view text = fuzzing::AsText(data, size);
  const std::string whole = Outcome([&] { return objecttext::ParseObjectText(text); });
  TPieceSource source(text, size == 0 ? 1 : 1 + data[size - 1] % 13);
  const std::string pieces = Outcome([&] { return objecttext::ParseObjectText(source); });
  if (whole != pieces)
    fuzzing::Fail("text in pieces parses differently", whole + "\n----\n" + pieces);
  return 0;
}
