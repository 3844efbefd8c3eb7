// Writing object text: what is written of a component (BuildObjectTextNode),
// how a tree is laid out (FormatObjectText), and both in turn.
#pragma once

#include <string>

#include <objecttext/rtl/classes.h>
#include <objecttext/tree.h>

#include <objecttext/export.h>

namespace objecttext {

// The tree of what is written for a component and everything it owns, by the
// selection rules (stored flag, declared defaults, zero doubles, empty
// strings skipped; collections always written).
OBJECTTEXT_API TObjectTextNode BuildObjectTextNode(const rtl::TComponent& component);

// Lays a tree out as text: CR LF line ends, two blanks per level, only
// characters 32 to 127 besides the line breaks. A tree nested deeper than
// MaxNestingDepth, which no text can hold, fails with rtl::EConvertError
// "Nesting deeper than 1000 levels" (depth counted as parsing counts it:
// one level for each child block, list and collection); otherwise only
// memory can run out (std::bad_alloc).
OBJECTTEXT_API std::string FormatObjectText(const TObjectTextNode& node);

// BuildObjectTextNode, then FormatObjectText, with the same failures, but
// without the tree in between.
OBJECTTEXT_API std::string WriteObjectText(const rtl::TComponent& component);

}  // namespace objecttext
