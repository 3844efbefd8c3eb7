// What laying a tree out as text shares with writing straight from objects:
// a value of any kind but list and collection, and the refusal of nesting
// too deep for a text. Internal to the writers.
#pragma once

#include <cstddef>

#include <objecttext/tree.h>

#include "objecttext/textbuffer.h"

namespace objecttext::detail {

// Writes a value of a kind other than list and collection, beginning at
// `column` of a line of level `level`.
void AppendScalar(TTextBuffer& out, const TObjectTextValue& v, int level, std::size_t column);

// A tree or objects nested deeper than a text may be are refused: their text
// could never be read back, and laid out over so many levels it would grow
// with the square of the depth. Throws rtl::EConvertError.
[[noreturn]] void FailNesting();

}  // namespace objecttext::detail
