/*
 * Replaces the global operator new and delete so that heap blocks are counted as they come and go.
 * The allocating forms end in Allocate or AllocateAligned and the deleting forms in Release, which
 * report to Allocated and Freed. The counters change only between Start and Stop. One Release
 * serves both kinds of block, since free also accepts those from posix_memalign.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace bench::heap {

namespace {

// The benchmarks run on one thread; the counters need no atomics.
bool counting = false;
// Signed, because freeing a block from before Start while counting can take it below zero.
std::ptrdiff_t inUse = 0;
std::ptrdiff_t peak = 0;

// glibc keeps one size word in front of every block it hands out.
std::ptrdiff_t Cost(void* block) noexcept {
  // On 64-bit glibc a request for 20 bytes has 24 usable, so it costs 32.
  return static_cast<std::ptrdiff_t>(malloc_usable_size(block) + sizeof(std::size_t));
}

void* Allocate(std::size_t size) {
  // malloc may answer a zero size with null, which would look like a failure here.
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  Allocated(block);
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  void* block = nullptr;
  // posix_memalign rejects alignments smaller than a pointer, so those are raised.
  if (posix_memalign(&block, std::max(sizeof(void*), static_cast<std::size_t>(align)),
                     size ? size : 1) != 0)
    throw std::bad_alloc();
  Allocated(block);
  return block;
}

void Release(void* block) noexcept {
  if (!block) return;
  // Must come before free: the size is read from the live block.
  Freed(block);
  std::free(block);
}

}  // namespace

void Start() {
  inUse = 0;
  peak = 0;
  counting = true;
}

Usage Stop() {
  counting = false;
  return {static_cast<std::size_t>(peak), inUse};
}

void Allocated(void* block) noexcept {
  if (!counting || !block) return;
  inUse += Cost(block);
  peak = std::max(peak, inUse);
}

void Freed(void* block) noexcept {
  if (counting && block) inUse -= Cost(block);
}

}  // namespace bench::heap

using bench::heap::Allocate;
using bench::heap::AllocateAligned;
using bench::heap::Release;

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    // This form reports failure by null, so the exception must not leave it.
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  Release(block);
}
