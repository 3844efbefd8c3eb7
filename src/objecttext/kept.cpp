// The kept entries of objects, in the component model's side table: no
// object carries a slot for them.
#include <objecttext/kept.h>

#include <memory>
#include <utility>

#include <objecttext/rtl/ascii.h>

#include "rtl/attachments.h"

namespace objecttext {
namespace {

// Keeps at most one record of entries per object, made by KeepFor on first demand and found again
// through KeptOf. Taking entries out by name shrinks the record, and the take that empties it also
// detaches it.
struct TKept final : rtl::detail::TAttachment {
  TKeptEntries Entries;
};

TKept* KeptOf(const rtl::TPersistent& object) {
  // The cast is unchecked: an attachment of another type here would be undefined behaviour.
  return static_cast<TKept*>(rtl::detail::AttachmentOf(object));
}

}  // namespace

const TKeptEntries* KeptEntriesOf(const rtl::TPersistent& object) {
  const TKept* kept = KeptOf(object);
  return kept ? &kept->Entries : nullptr;
}

std::optional<TObjectTextValue> TakeKeptEntry(TKeptEntries& kept, std::string_view name) {
  std::vector<TObjectTextProperty>& entries = kept.Properties;
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    if (!rtl::SameText(entry->Name, name)) continue;
    // Moved out before the erase destroys the entry. Of duplicate names only the first goes; a
    // second call takes the next.
    std::optional<TObjectTextValue> value(std::move(entry->Value));
    entries.erase(entry);
    return value;
  }
  return std::nullopt;
}

std::optional<TObjectTextValue> TakeKeptEntry(rtl::TPersistent& object, std::string_view name) {
  TKept* kept = KeptOf(object);
  if (!kept) return std::nullopt;
  std::optional<TObjectTextValue> value = TakeKeptEntry(kept->Entries, name);
  // Remaining child entries keep the record alive even without properties.
  if (kept->Entries.Properties.empty() && kept->Entries.Children.empty()) DropKeptEntries(object);
  return value;
}

void DropKeptEntries(rtl::TPersistent& object) {
  rtl::detail::Detach(object).reset();
}

TKeptEntries& detail::KeepFor(const rtl::TPersistent& object) {
  if (TKept* kept = KeptOf(object)) return kept->Entries;
  auto made = std::make_unique<TKept>();
  // Taken before the move empties the pointer; the heap record itself stays put.
  TKept& entries = *made;
  rtl::detail::Attach(object, std::move(made));
  return entries.Entries;
}

}  // namespace objecttext
