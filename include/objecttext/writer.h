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

// Lays any tree out as text: CR LF line ends, two blanks per level, only
// characters 32 to 127 besides the line breaks. Never fails.
OBJECTTEXT_API std::string FormatObjectText(const TObjectTextNode& node);

// BuildObjectTextNode, then FormatObjectText.
OBJECTTEXT_API std::string WriteObjectText(const rtl::TComponent& component);

}  // namespace objecttext
