// Reading object text into new objects, from a parsed tree or straight from
// the text: class lookup, creation through virtual constructors, property
// entries in text order, child blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/parser.h>
#include <objecttext/readoptions.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/tree.h>

#include <objecttext/export.h>

namespace objecttext {

// Every reading below takes its options last.

// A new root component (no owner) built from one parsed object block; the
// caller owns it. On failure nothing made by the call survives. A tree nested
// deeper than MaxNestingDepth, as code may build one, is refused before any
// of it is read ("Nesting deeper than %d levels", EReadError without a place).
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> ReadObjectTextNode(
    const TObjectTextNode& node, const TReadOptions& options = {});
// The same, freeing each part of the tree as soon as it has been applied, so
// that the tree and the objects made from it are not both whole at once.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> ReadObjectTextNode(
    TObjectTextNode&& node, const TReadOptions& options = {});

// Parses the first object block of the text and reads it at once, entry by
// entry, with the results and failures of reading its parsed tree; only the
// objects grow with the text, never a tree of it.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> ReadObjectText(TTextSource& source,
                                                               const TReadOptions& options = {});
// The same over a whole text in memory, read where it stands.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> ReadObjectText(std::string_view text,
                                                               const TReadOptions& options = {});

// The same into a root the caller made and keeps: the text's class must be
// the root's, by its name or a former one (else "Object text of class %s
// cannot be read into a %s", EReadError); a header name renames it. Entries
// are applied to it as they come; on failure it keeps those applied before,
// and every child component the reading made is freed.
OBJECTTEXT_API void ReadObjectText(TTextSource& source, rtl::TComponent& root,
                                   const TReadOptions& options = {});

// The same into a new root that must be of class cls or a class derived
// from it: a text of any other class fails with "Object text of class %s
// cannot be read into a %s" (EReadError) before anything is made.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> ReadObjectText(TTextSource& source,
                                                               const rtl::TClassInfo& cls,
                                                               const TReadOptions& options = {});
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> ReadObjectText(std::string_view text,
                                                               const rtl::TClassInfo& cls,
                                                               const TReadOptions& options = {});

// Applies one property entry to a component or a collection item; failures
// are wrapped as "Error reading %s%s%s: %s".
OBJECTTEXT_API void ApplyObjectTextProperty(rtl::TPersistent& instance,
                                            const TObjectTextProperty& property);

}  // namespace objecttext
