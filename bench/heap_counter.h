// Counts the heap in use while a measured piece of code runs, so that a
// benchmark can report the peak extra memory of an operation. The benchmark
// binary replaces the global operator new and delete to feed it; allocators
// that take memory from malloc directly call Allocated and Freed themselves.
#pragma once

#include <cstddef>

namespace bench::heap {

struct Usage {
  std::size_t Peak = 0;     // most bytes in use at once since Start
  std::ptrdiff_t Held = 0;  // bytes still in use at Stop (may be negative: earlier blocks freed)
};

// Starts counting from zero. Blocks count with malloc's own header, which is
// what they cost in resident memory.
void Start();
Usage Stop();

// For blocks from malloc, realloc and free; ignored while not counting.
void Allocated(void* block) noexcept;
void Freed(void* block) noexcept;

}  // namespace bench::heap
