// The shared byte helpers at every length they take, each run read from and
// written to memory of exactly its length, so that the sanitizers see a
// byte touched outside it.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "objecttext/bytes.h"

namespace {

using namespace objecttext::detail;

std::unique_ptr<char[]> MakeRun(std::size_t n, char first) {
  auto run = std::make_unique<char[]>(n);
  for (std::size_t i = 0; i < n; ++i) run[i] = static_cast<char>(first + i);
  return run;
}

template <std::size_t kMax>
void CheckCopies() {
  for (std::size_t n = 0; n <= kMax; ++n) {
    const auto from = MakeRun(n, 'A');
    auto to = std::make_unique<char[]>(n);
    CopyShort<kMax>(to.get(), from.get(), n);
    EXPECT_EQ(std::string(to.get(), n), std::string(from.get(), n)) << n << " of at most " << kMax;
  }
}

TEST(Bytes, ShortCopiesTakeEveryLengthUpToTheirLimit) {
  CheckCopies<3>();
  CheckCopies<15>();
  CheckCopies<22>();
  CheckCopies<32>();
  CheckCopies<64>();
}

TEST(Bytes, ShortComparesSeeEveryByte) {
  for (std::size_t n = 0; n <= 16; ++n) {
    const auto a = MakeRun(n, 'a');
    const auto b = MakeRun(n, 'a');
    EXPECT_TRUE(SameShort(a.get(), b.get(), n)) << n;
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = 'Z';
      EXPECT_FALSE(SameShort(a.get(), b.get(), n)) << n << " differing at " << i;
      b[i] = a[i];
    }
  }
}

TEST(Bytes, IdentifierCharactersAreLettersDigitsAndUnderscore) {
  for (int c = -1; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    EXPECT_EQ(IsIdentStart(c), letter) << c;
    EXPECT_EQ(IsIdentChar(c), letter || digit) << c;
  }
}

}  // namespace
