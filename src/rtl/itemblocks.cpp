// Memory for collection items: many items to a block, handed out in turn.
//
// A read makes a collection's items one after another and frees them all
// together, which the heap serves slowly when it is asked once per item: each
// item's memory is sorted into its bins on the way out and out of them on the
// way back in. Here an item is a step of a pointer in its thread's current
// block for its size, and freeing it drops one count of its block; the block
// goes back to the heap when its last item goes. Blocks are never reused in
// part, so a block holds its memory while any of its items lives.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include <objecttext/rtl/classes.h>

#if defined(__SANITIZE_ADDRESS__)
#define OBJECTTEXT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBJECTTEXT_ASAN 1
#endif
#endif
#if defined(OBJECTTEXT_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace rtl {

namespace {

// Every item starts this far into its slot, after the pointer to its block
// (null for an item the heap holds alone); the heap's own alignment for new.
constexpr std::size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kBlockBytes = 16384;
// Items whose slot is larger take their memory from the heap, one each: a
// block holds at least fifteen slots.
constexpr std::size_t kLargestSlot = 1024;
constexpr std::size_t kClasses = kLargestSlot / kHeader + 1;

// A block's first bytes: the items it still holds, plus one while a thread
// still hands out its slots.
struct alignas(kHeader) TBlock {
  std::atomic<std::size_t> holds;
};

// A thread's current block for one slot size. Plain data, so that reaching it
// costs no check of whether it is made yet.
struct TRun {
  char* next;
  char* end;
  TBlock* block;
};

thread_local TRun runs[kClasses];
thread_local bool exiting = false;

void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t size) {
#if defined(OBJECTTEXT_ASAN)
  ASAN_POISON_MEMORY_REGION(p, size);
#endif
}

void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t size) {
#if defined(OBJECTTEXT_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
}

void Drop(TBlock* block, std::size_t holds) noexcept {
  // The last count dropped frees the block, by whichever thread drops it; the
  // ordering makes every item's last writes visible to that thread first.
  if (block->holds.fetch_sub(holds, std::memory_order_acq_rel) == holds) {
    Unpoison(block, kBlockBytes);
    block->~TBlock();
    ::operator delete(block);
  }
}

// Gives up a run's block: its slots not handed out, and the run's own count.
void Retire(TRun& run, std::size_t slot) noexcept {
  if (!run.block) return;
  Drop(run.block, static_cast<std::size_t>(run.end - run.next) / slot + 1);
  run = TRun{};
}

// Lets go of the thread's blocks when the thread ends; items made after that
// (by destructors that run later) take the heap's memory alone.
struct TRunsRelease {
  bool armed = false;  // set when the thread starts its first block
  TRunsRelease() = default;
  TRunsRelease(const TRunsRelease&) = delete;
  TRunsRelease& operator=(const TRunsRelease&) = delete;
  ~TRunsRelease() {
    exiting = true;
    for (std::size_t c = 1; c < kClasses; ++c) Retire(runs[c], c * kHeader);
  }
};
thread_local TRunsRelease release;

void* Single(std::size_t size) {
  if (size > std::size_t(-1) - kHeader) throw std::bad_alloc();
  auto* slot = static_cast<char*>(::operator new(size + kHeader));
  const TBlock* none = nullptr;
  std::memcpy(slot, &none, sizeof none);
  return slot + kHeader;
}

// Starts a new block for the run; false once the thread is ending.
bool StartRun(TRun& run, std::size_t slot) {
  if (exiting) return false;
  Retire(run, slot);
  release.armed = true;  // the first use of release: its destructor will run
  void* memory = ::operator new(kBlockBytes);
  const std::size_t slots = (kBlockBytes - sizeof(TBlock)) / slot;
  run.block = new (memory) TBlock{slots + 1};
  run.next = static_cast<char*>(memory) + sizeof(TBlock);
  run.end = run.next + slots * slot;
  Poison(run.next, slots * slot);
  return true;
}

// The slot for an item of size bytes, header included, in steps of kHeader.
std::size_t SlotBytes(std::size_t size) {
  return (size + 2 * kHeader - 1) / kHeader * kHeader;
}

// Frees an item's memory; its slot of slotBytes is poisoned again, where the
// size is known.
void Free(void* p, std::size_t slotBytes) noexcept {
  if (!p) return;
  char* slot = static_cast<char*>(p) - kHeader;
  TBlock* block;
  std::memcpy(&block, slot, sizeof block);
  if (!block) {
    ::operator delete(slot);
    return;
  }
  Poison(slot, slotBytes);
  Drop(block, 1);
}

}  // namespace

void* TCollectionItem::operator new(std::size_t size) {
  if (size > kLargestSlot - kHeader) return Single(size);
  const std::size_t slot = SlotBytes(size);
  TRun& run = runs[slot / kHeader];
  if (run.next == run.end && !StartRun(run, slot)) return Single(size);
  char* p = run.next;
  run.next += slot;
  Unpoison(p, slot);
  std::memcpy(p, &run.block, sizeof run.block);
  return p + kHeader;
}

void TCollectionItem::operator delete(void* p, std::size_t size) noexcept {
  Free(p, SlotBytes(size));
}

void* TCollectionItem::operator new(std::size_t size, std::align_val_t align) {
  return ::operator new(size, align);
}

void TCollectionItem::operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
  ::operator delete(p, align);
}

// The nothrow forms take the same memory, so that a plain delete frees it.
void* TCollectionItem::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}

// Called only when the constructor fails, without the size: the slot stays
// unpoisoned until its block goes.
void TCollectionItem::operator delete(void* p, const std::nothrow_t&) noexcept {
  Free(p, 0);
}

void* TCollectionItem::operator new(std::size_t size, std::align_val_t align,
                                    const std::nothrow_t&) noexcept {
  return ::operator new(size, align, std::nothrow);
}

void TCollectionItem::operator delete(void* p, std::align_val_t align,
                                      const std::nothrow_t&) noexcept {
  ::operator delete(p, align);
}

}  // namespace rtl
