// The options every reading takes, of components and of plain types alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace objecttext {

// What a reading does with an entry it cannot apply: one of a property the
// class does not have (nor had, see Alias), one whose path goes through a
// property that holds no object (Pen.Width, once Pen is no sub-object), one
// whose value is of the wrong kind, or a child block of a class that is not
// registered.
enum class TUnknownPolicy : std::uint8_t {
  Fail,  // the reading fails with that failure, as it always has
  Skip,  // passed over, with a warning
  Keep,  // passed over, with a warning, and kept with its object (objecttext/kept.h)
};

// One entry a reading passed over: the message its failure would have had,
// and its place (line and column 0 when read from a tree).
struct TReadWarning {
  std::string Message;
  std::int64_t Line = 0;
  std::int64_t Column = 0;
  std::string Path;  // as in rtl::TTextPlace::Path
};

// The options of one reading; the defaults read as the library always has.
struct TReadOptions {
  TUnknownPolicy Unknown = TUnknownPolicy::Fail;
  // Where the warnings go, in text order; none are gathered when null.
  std::vector<TReadWarning>* Warnings = nullptr;
};

}  // namespace objecttext
