// Any bytes read under the keep policy: the text and its parsed tree give the
// same objects and warnings, or the same failure; and what was read, written
// and read again keeps the same entries, written to the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <objecttext/conversions.h>
#include <objecttext/kept.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/writer.h>
#include "fuzz_target.h"
#include "trackdata/UTTrackData.h"

namespace {

using objecttext::TReadWarning;
using objecttext::TUnknownPolicy;

// The written text, the warnings without their lines (a tree keeps none),
// or the failure.
template <class Read>
std::string Outcome(Read read, std::unique_ptr<rtl::TComponent>* kept = nullptr) {
  std::vector<TReadWarning> warnings;
  try {
    std::unique_ptr<rtl::TComponent> root =
        read(objecttext::TReadOptions{TUnknownPolicy::Keep, &warnings});
    std::string shown = objecttext::ClassesToString(*root);
    for (const TReadWarning& w : warnings) shown += w.Message + " @ " + w.Path + "\n";
    if (kept) *kept = std::move(root);
    return shown;
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
}

// The root's kept entries and child blocks, laid out as a block of their own.
std::string KeptText(const rtl::TComponent& root) {
  const objecttext::TKeptEntries* kept = objecttext::KeptEntriesOf(root);
  if (!kept) return {};
  objecttext::TObjectTextNode node;
  node.ClassName = "Kept";
  node.Properties = kept->Properties;
  node.Children = kept->Children;
  return objecttext::FormatObjectText(node);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  std::unique_ptr<rtl::TComponent> first;
  const std::string streamed = Outcome(
      [&](const objecttext::TReadOptions& o) { return objecttext::ReadObjectText(text, o); },
      &first);
  const std::string fromTree = Outcome([&](const objecttext::TReadOptions& o) {
    return objecttext::ReadObjectTextNode(objecttext::ParseObjectText(text), o);
  });
  if (streamed != fromTree)
    fuzzing::Fail("reading under keep while parsing differs from reading the tree",
                  streamed + "\n----\n" + fromTree);
  if (!first || first->Name().size() > objecttext::MaxNameLength) return 0;
  const std::string written = objecttext::ClassesToString(*first);
  // What the written form cannot bring back at all (a double rounded past
  // the largest, a line longer than the parser takes, a name cut after its
  // dot) is the round trip target's concern; the kept entries are this one's.
  try {
    objecttext::FormatObjectText(objecttext::ParseObjectText(written));
  } catch (const rtl::Exception&) {
    return 0;
  }
  if (written.find("E308") != std::string::npos) return 0;
  std::unique_ptr<rtl::TComponent> second;
  const std::string again = Outcome(
      [&](const objecttext::TReadOptions& o) { return objecttext::ReadObjectText(written, o); },
      &second);
  if (!second)
    fuzzing::Fail("a text written after a kept reading does not read: " + again, written);
  if (KeptText(*first) != KeptText(*second))
    fuzzing::Fail("written and read again, other entries are kept",
                  KeptText(*first) + "\n----\n" + KeptText(*second));
  if (objecttext::ClassesToString(*second) != written)
    fuzzing::Fail("written and read again, the text differs",
                  written + "\n----\n" + objecttext::ClassesToString(*second));
  return 0;
}
