// What a reading could not apply and kept with the object it belongs to
// (beside a component, or in a plain struct's member of this type):
// entries of unknown properties or of values of the wrong kind, and child
// blocks of unknown classes, as the text had them. The next write of the
// object puts them back after its known properties; a class may take them
// first and turn them into properties of its own (see docs/library.md).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <objecttext/rtl/classes.h>
#include <objecttext/tree.h>

#include <objecttext/export.h>

namespace objecttext {

struct TKeptEntries {
  std::vector<TObjectTextProperty> Properties;  // in text order, names as written
  std::vector<TObjectTextNode> Children;        // child blocks, in text order
};

// The entries kept for object, or null when there are none. Valid until they
// change or the object goes.
OBJECTTEXT_API const TKeptEntries* KeptEntriesOf(const rtl::TPersistent& object);
// Takes the first kept entry of that name (ignoring the case of ASCII
// letters) away, so that it is no longer written; empty when there is none.
OBJECTTEXT_API std::optional<TObjectTextValue> TakeKeptEntry(rtl::TPersistent& object,
                                                             std::string_view name);
// The same from the entries a plain struct's TKeptEntries member holds.
OBJECTTEXT_API std::optional<TObjectTextValue> TakeKeptEntry(TKeptEntries& kept,
                                                             std::string_view name);
// Forgets everything kept for object.
OBJECTTEXT_API void DropKeptEntries(rtl::TPersistent& object);

namespace detail {
// The reader's door: the kept entries of object, made on first use.
TKeptEntries& KeepFor(const rtl::TPersistent& object);
}  // namespace detail

}  // namespace objecttext
