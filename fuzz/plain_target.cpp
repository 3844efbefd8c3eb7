// Reading random text into a plain struct with a member of every type: what
// reads writes back, and that text reads again into an equal value (but for
// the member of 15 digits, which keeps those) that writes the same text. The
// text, the text in pieces and its parsed tree read alike.
#include <optional>
#include <string>

#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/rtl/exceptions.h>
#include "fuzz_target.h"
#include "objecttext/plainvalues.h"
#include "plain_every_kind.h"
#include "support/piece_source.h"

namespace {

using plaintest::TAll;

// The failure of reading, or none, and where it was placed.
struct TOutcome {
  std::optional<std::string> Failure;
  std::string Place;
};

template <class Read>
TOutcome Outcome(Read read) {
  try {
    read();
    return {};
  } catch (const rtl::Exception& e) {
    TOutcome outcome{std::string(e.ClassName()) + ": " + e.Message(), {}};
    if (e.Place())
      outcome.Place = std::to_string(e.Place()->Line) + ":" + std::to_string(e.Place()->Column) +
                      " " + e.Place()->Path;
    return outcome;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzzing::AsText(data, size);
  TAll fromText;
  const TOutcome text = Outcome([&] { objecttext::Read(input, fromText); });
  const std::optional<std::string>& failure = text.Failure;
  // The text handed over in pieces takes the general path alone: the same
  // failure at the same place, and the same value, even where it failed.
  TAll fromPieces;
  testsupport::TPieceSource source(input, {size % 7 + 1, 4096, size % 13 + 3});
  const TOutcome pieces = Outcome([&] {
    objecttext::detail::ReadPlainPieces(source, *objecttext::detail::TypeOf<TAll>(), &fromPieces);
  });
  if (pieces.Failure != failure || pieces.Place != text.Place)
    fuzzing::Fail("text and pieces read differently",
                  failure.value_or("read") + " " + text.Place + "\n----\n" +
                      pieces.Failure.value_or("read") + " " + pieces.Place);
  if (!(fromPieces == fromText))
    fuzzing::Fail("text and pieces read other values", std::string(input));
  // The tree, when the text parses, gives the same value or the same failure.
  std::optional<objecttext::TObjectTextNode> tree;
  try {
    tree = objecttext::ParseObjectText(input);
  } catch (const rtl::Exception&) {
  }
  if (tree) {
    TAll fromTree;
    const std::optional<std::string> treeFailure =
        Outcome([&] { objecttext::Read(*tree, fromTree); }).Failure;
    if (treeFailure != failure)
      fuzzing::Fail("text and tree read differently",
                    failure.value_or("read") + "\n----\n" + treeFailure.value_or("read"));
    if (!failure && !(fromTree == fromText))
      fuzzing::Fail("text and tree read other values", std::string(input));
  }
  if (failure) return 0;
  const std::string written = objecttext::Write(fromText);
  TAll back;
  if (const std::optional<std::string> again =
          Outcome([&] { objecttext::Read(written, back); }).Failure)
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
