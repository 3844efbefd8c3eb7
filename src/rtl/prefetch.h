// A request for cache lines ahead of their use, for loops that walk large
// structures the cache no longer holds. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtl::detail {

// Asks for the lines cache lines from address on. A prefetch is a request
// that never faults, so a line past the end of a small object is merely
// fetched for nothing; the address is a number, so that nothing points past
// an object.
inline void PrefetchLines(std::uintptr_t address, std::size_t lines) noexcept {
  constexpr std::size_t kLine = 64;
#if defined(__GNUC__) || defined(__clang__)
  for (std::size_t line = 0; line < lines; ++line)
    __builtin_prefetch(reinterpret_cast<const void*>(address + line * kLine));
#else
  (void)address;
  (void)lines;
#endif
}

// The same for the object at p.
inline void PrefetchLines(const void* p, std::size_t lines) noexcept {
  PrefetchLines(reinterpret_cast<std::uintptr_t>(p), lines);
}

}  // namespace rtl::detail
