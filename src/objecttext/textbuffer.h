// The writer's output: a raw cursor into a buffer of the writer's own that
// grows by doubling and is copied into the text once. Internal to the writer.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "objecttext/bytes.h"

namespace objecttext::detail {

// Writes n blanks at d and returns d + n, in 16-byte stores: indents are a
// few blanks, and the blanks past d + n (up to the next multiple of 16) are
// overwritten by what follows. d needs room for n rounded up to 16.
inline char* FillBlanks(char* d, std::size_t n) {
  static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < n; i += 16) std::memcpy(d + i, kBlanks, 16);
  return d + n;
}

// The text as it is written: each piece goes through a raw cursor into a
// buffer of the writer's own, and the whole text is copied into the string
// once, by Flush at the end. The text's size is not known beforehand, and a
// guess from a part of the objects can be off by any factor; so the buffer
// doubles as it fills, never holding more than twice the text written so far.
// A buffer of a megabyte or more is mapped pages grown by remapping them
// (Linux), so the text is neither copied nor touched again as it grows: a
// string grown by half its size instead copies the text twice over and
// faults in three times its pages. ObjectText_Write/1000000 took 87 to
// 100 ms this way, 114 to 118 ms with the growing string
// (docs/performance.md). The destructor only frees the buffer, since copying
// there could fail where no failure may leave.
class TTextBuffer {
 public:
  explicit TTextBuffer(std::string& out) : out_(out) {}
  TTextBuffer(const TTextBuffer&) = delete;
  TTextBuffer& operator=(const TTextBuffer&) = delete;
  ~TTextBuffer() { Release(begin_, Capacity(), mapped_); }

  // The cursor, with room for n more characters; Commit moves it past what
  // was written.
  char* Room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cursor_) < n) Grow(n);
    return cursor_;
  }
  void Commit(char* end) { cursor_ = end; }

  void operator+=(char c) {
    char* d = Room(1);
    *d = c;
    cursor_ = d + 1;
  }
  void operator+=(std::string_view s) { append(s.data(), s.size()); }
  void append(const char* first, const char* last) {
    append(first, static_cast<std::size_t>(last - first));
  }
  void append(const char* p, std::size_t n) {
    char* d = Room(n);
    std::memcpy(d, p, n);
    cursor_ = d + n;
  }
  // Indents are short: filled in place rather than through a call.
  void append(std::size_t n, char c) {
    cursor_ = c == ' ' ? FillBlanks(Room(n + 16), n) : std::fill_n(Room(n), n, c);
  }

  // Appends the text written so far to the string and empties the buffer.
  // The mapped buffer is first cut to the text (its pages past the text were
  // never touched), so that buffer and string never hold more than about
  // twice the text between them.
  void Flush() {
    const std::size_t size = Size();
    if (size == 0) return;
#if defined(__linux__)
    if (mapped_) {
      const std::size_t cut = RoundToPages(size);
      if (cut < Capacity() && mremap(begin_, Capacity(), cut, 0) != MAP_FAILED) end_ = begin_ + cut;
    }
#endif
    out_.reserve(out_.size() + size);
    PreferLargePages(out_.data(), out_.capacity());
    out_.append(begin_, size);
    cursor_ = begin_;
  }

 private:
  static constexpr std::size_t kFirst = 4096;
  static constexpr std::size_t kMapped = std::size_t{1} << 20;  // at or above: mapped pages
  static constexpr std::size_t kPage = 4096;

  std::size_t Size() const {
    return static_cast<std::size_t>(cursor_ - begin_);
  }
  std::size_t Capacity() const {
    return static_cast<std::size_t>(end_ - begin_);
  }
  static std::size_t RoundToPages(std::size_t n) {
    return (n + kPage - 1) & ~(kPage - 1);
  }

  [[gnu::noinline]] void Grow(std::size_t n) {
    const std::size_t size = Size();
    std::size_t capacity = std::max({2 * Capacity(), size + n, kFirst});
    char* more = nullptr;
#if defined(__linux__)
    if (capacity >= kMapped) {
      capacity = RoundToPages(capacity);
      void* p = mapped_ ? mremap(begin_, Capacity(), capacity, MREMAP_MAYMOVE) : MAP_FAILED;
      const bool moved = p != MAP_FAILED;
      // A mapping that cannot be moved (some tools that run the program
      // refuse to move one) is copied into a new one.
      if (!moved)
        p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      more = static_cast<char*>(p);
      PreferLargePages(more, capacity);
      if (!moved) {
        if (size != 0) std::memcpy(more, begin_, size);
        Release(begin_, Capacity(), mapped_);
        mapped_ = true;
      }
    }
#endif
    if (more == nullptr) {
      more = static_cast<char*>(::operator new(capacity));
      if (size != 0) std::memcpy(more, begin_, size);
      Release(begin_, Capacity(), false);
    }
    begin_ = more;
    cursor_ = more + size;
    end_ = more + capacity;
    // Doubled only when full: never more than twice the text, give or take
    // the piece being added and a page.
    assert(Capacity() <= 2 * (size + n) + kFirst);
  }

  static void Release(char* data, std::size_t capacity, bool mapped) noexcept {
    if (data == nullptr) return;
#if defined(__linux__)
    if (mapped) {
      munmap(data, capacity);
      return;
    }
#endif
    (void)mapped;
    (void)capacity;
    // Unsized: clang declares the sized form only with -fsized-deallocation.
    ::operator delete(data);
  }

  // Where the system grants large pages on request, one fault serves 2 MiB
  // instead of 4 KiB: a text of many megabytes otherwise costs a fault per
  // 4 KiB, which is more than the writing.
  static void PreferLargePages(char* data, std::size_t capacity) {
#if defined(__linux__)
    constexpr std::size_t kLarge = std::size_t{2} << 20;
    if (capacity < 2 * kLarge) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (start + capacity) & ~(kLarge - 1);
    if (last > first)
      madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only a hint
#else
    (void)data;
    (void)capacity;
#endif
  }

  std::string& out_;
  char* begin_ = nullptr;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  bool mapped_ = false;
};

}  // namespace objecttext::detail
