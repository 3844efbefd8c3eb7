// What the library keeps beside an object without a slot in it: a side table
// by address, emptied of an object's part when the object goes. An object
// that has nothing attached pays one load when it is destroyed. Internal.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include <objecttext/rtl/classes.h>

#include <objecttext/export.h>

namespace rtl::detail {

struct TAttachment {
  virtual ~TAttachment() = default;
};

// How many objects have an attachment, read without the table's lock.
inline std::atomic<std::size_t> attachedObjects{0};

// Whether anything is attached to any object: inline, so that an object's
// destructor and the writer's walk pay one load when nothing is.
inline bool AnyAttached() noexcept {
  return attachedObjects.load(std::memory_order_relaxed) != 0;
}
// The object's attachment, or null. Valid until it is replaced or taken.
TAttachment* AttachmentOf(const TPersistent& object);
// Attaches made to the object, replacing what it had; the previous one is
// freed outside the table's lock.
void Attach(const TPersistent& object, std::unique_ptr<TAttachment> made);
// Takes the object's attachment away, or null.
std::unique_ptr<TAttachment> Detach(const TPersistent& object);

}  // namespace rtl::detail
