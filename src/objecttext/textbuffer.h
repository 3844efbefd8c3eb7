// The writer's output: a raw cursor into a run buffer that is appended to
// the text a run at a time. Internal to the writer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace objecttext::detail {

// Copies n <= 64 bytes with at most four fixed-size moves, which the compiler
// turns into plain loads and stores, instead of a call that first sorts the
// count: two moves of the largest size not above n, one from each end,
// overlap in the middle and so cover any n up to twice that size.
inline void CopyShort(char* d, const char* s, std::size_t n) {
  if (n >= 16) {
    if (n > 32) {
      std::memcpy(d, s, 32);
      std::memcpy(d + n - 32, s + n - 32, 32);
    } else {
      std::memcpy(d, s, 16);
      std::memcpy(d + n - 16, s + n - 16, 16);
    }
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n != 0) {
    d[0] = s[0];  // n is 1 to 3: first, middle and last cover it
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

// Writes n blanks at d and returns d + n, in 16-byte stores: indents are a
// few blanks, and the blanks past d + n (up to the next multiple of 16) are
// overwritten by what follows. d needs room for n rounded up to 16.
inline char* FillBlanks(char* d, std::size_t n) {
  static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < n; i += 16) std::memcpy(d + i, kBlanks, 16);
  return d + n;
}

// The text as it is written: each piece goes through a raw cursor into a run
// buffer, and the runs into the string a few kilobytes at a time, so that the
// string is checked and grown once per run instead of once per piece. The
// writer calls Flush at the end: the destructor adds nothing, since growing
// the string there could fail where no failure may leave.
class TTextBuffer {
 public:
  explicit TTextBuffer(std::string& out) : out_(out) {}
  TTextBuffer(const TTextBuffer&) = delete;
  TTextBuffer& operator=(const TTextBuffer&) = delete;

  // The cursor, with room for n more characters (n at most kRun); Commit
  // moves it past what was written.
  char* Room(std::size_t n) {
    if (static_cast<std::size_t>(run_ + kRun - cursor_) < n) Flush();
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
  // Pieces too long for a run go to the string whole.
  void append(const char* p, std::size_t n) {
    if (n > kRun) {
      Flush();
      Reserve(n);
      out_.append(p, n);
      return;
    }
    char* d = Room(n);
    std::memcpy(d, p, n);
    cursor_ = d + n;
  }
  // Indents are short: filled in place rather than through a call.
  void append(std::size_t n, char c) {
    if (n > kRun - 16) {
      Flush();
      Reserve(n);
      out_.append(n, c);
      return;
    }
    cursor_ = c == ' ' ? FillBlanks(Room(n + 16), n) : std::fill_n(Room(n), n, c);
  }

  void Flush() {
    Reserve(static_cast<std::size_t>(cursor_ - run_));
    out_.append(run_, cursor_);
    cursor_ = run_;
  }

  static constexpr std::size_t kRun = 4096;

 private:
  void Reserve(std::size_t n) {
    if (out_.capacity() - out_.size() < n) Grow(n);
  }

  // The text's size is not known beforehand, and a guess from a part of the
  // objects can be off by any factor; so the string grows by half its size,
  // never holding more than half as much again as the text. Each new string
  // is advised to large pages before the text is copied in: a text of many
  // megabytes otherwise costs a page fault per 4 KiB, which is more than the
  // copying.
  [[gnu::noinline]] void Grow(std::size_t n) {
    std::string more;
    more.reserve(std::max(out_.capacity() + out_.capacity() / 2, out_.size() + n));
    PreferLargePages(more);
    more.append(out_);
    out_.swap(more);
  }

  // Where the system grants large pages on request, one fault serves 2 MiB
  // instead of 4 KiB.
  static void PreferLargePages(std::string& out) {
#if defined(__linux__)
    constexpr std::size_t kLarge = std::size_t{2} << 20;
    if (out.capacity() < 2 * kLarge) return;
    const auto start = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (start + out.capacity()) & ~(kLarge - 1);
    if (last > first)
      madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // only a hint
#else
    (void)out;
#endif
  }

  std::string& out_;
  char run_[kRun];
  char* cursor_ = run_;
};

}  // namespace objecttext::detail
