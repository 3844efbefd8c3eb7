// How deep a tree nests, measured without recursion: a tree built by code may
// be nested far deeper than the stack allows the walks over it to go, which
// check it first. Internal to the library.
#pragma once

#include <objecttext/tree.h>

namespace objecttext::detail {

// Whether the block nests deeper than limit levels, counted as parsing counts
// them: the block is level 0; a child block, a list and a collection value
// (the entries of its items) each one level below the place it stands in.
bool NestsDeeper(const TObjectTextNode& node, int limit);

}  // namespace objecttext::detail
