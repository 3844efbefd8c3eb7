// Reading random text into a plain struct with a member of every type: what
// reads writes back, and that text reads again into an equal value (but for
// the member of 15 digits, which keeps those) that writes the same text. The
// text and its parsed tree read alike.
#include <optional>
#include <string>

#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/rtl/exceptions.h>
#include "fuzz_target.h"
#include "plain_every_kind.h"

namespace {

using plaintest::TAll;

// The failure of reading, or none.
template <class Read>
std::optional<std::string> Outcome(Read read) {
  try {
    read();
    return std::nullopt;
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzing::AsText(data, size);
  TAll fromText;
  const std::optional<std::string> failure = Outcome([&] { objecttext::Read(input, fromText); });
  // The tree, when the text parses, gives the same value or the same failure.
  std::optional<objecttext::TObjectTextNode> tree;
  try {
    tree = objecttext::ParseObjectText(input);
  } catch (const rtl::Exception&) {
  }
  if (tree) {
    TAll fromTree;
    const std::optional<std::string> treeFailure =
        Outcome([&] { objecttext::Read(*tree, fromTree); });
    if (treeFailure != failure)
      fuzzing::Fail("text and tree read differently",
                    failure.value_or("read") + "\n----\n" + treeFailure.value_or("read"));
    if (!failure && !(fromTree == fromText))
      fuzzing::Fail("text and tree read other values", std::string(input));
  }
  if (failure) return 0;
  const std::string written = objecttext::Write(fromText);
  TAll back;
  if (const std::optional<std::string> again = Outcome([&] { objecttext::Read(written, back); }))
    fuzzing::Fail("written value does not read back: " + *again, written);
  const std::string rewritten = objecttext::Write(back);
  if (rewritten != written)
    fuzzing::Fail("written value reads back with another text", written + "\n----\n" + rewritten);
  // A member of 15 digits comes back as its 15 digits say, which the same
  // text shows; every other member comes back as it was.
  back.Rough = fromText.Rough;
  if (!(back == fromText)) fuzzing::Fail("written value reads back another value", written);
  return 0;
}
