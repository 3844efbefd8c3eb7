// The forms of new that a program uses for its item classes besides the
// plain one: in memory of its own (placement) and without an exception
// (nothrow). The global operator new is replaced here, so that an allocation
// can be made to fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>

#include <objecttext/rtl/classes.h>

namespace {

std::atomic<bool> failNext{false};

}  // namespace

// GCC takes a free() of what a replaced new returns for a mismatch once it
// inlines the two into one test.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (failNext.exchange(false)) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

class TStep : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TStep, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  std::int32_t Length = 7;
};

// Larger than a block's share: its memory comes from the heap alone.
class TBigStep : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TBigStep, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  unsigned char Payload[4000] = {};
};

class TAlignedStep : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TAlignedStep, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  alignas(64) unsigned char Payload[48] = {};
};

class TRefusedStep : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TRefusedStep, rtl::TCollectionItem)

 public:
  explicit TRefusedStep(rtl::TCollection* collection) : TCollectionItem(collection) {
    throw std::runtime_error("refused");
  }
};

TEST(ItemNew, PlacementConstructsInTheCallersMemory) {
  rtl::TCollection steps(TStep::StaticClass());
  alignas(TStep) unsigned char buffer[sizeof(TStep)];
  TStep* step = new (buffer) TStep(&steps);
  EXPECT_EQ(static_cast<void*>(step), static_cast<void*>(buffer));
  EXPECT_EQ(steps.Count(), 1);
  EXPECT_EQ(steps.Items(0), step);
  EXPECT_EQ(step->Length, 7);
  step->~TStep();  // leaves its collection, which must not free the buffer
  EXPECT_EQ(steps.Count(), 0);

  // A failing constructor leaves the caller's memory alone.
  alignas(TRefusedStep) unsigned char refusedBuffer[sizeof(TRefusedStep)];
  rtl::TCollection refused(TRefusedStep::StaticClass());
  EXPECT_THROW(new (refusedBuffer) TRefusedStep(&refused), std::runtime_error);
  EXPECT_EQ(refused.Count(), 0);
}

TEST(ItemNew, NothrowMakesItemsThatThePlainDeleteFrees) {
  rtl::TCollection steps(TStep::StaticClass());
  rtl::TCollection big(TBigStep::StaticClass());
  rtl::TCollection aligned(TAlignedStep::StaticClass());
  TStep* step = new (std::nothrow) TStep(&steps);
  TBigStep* bigStep = new (std::nothrow) TBigStep(&big);
  TAlignedStep* alignedStep = new (std::nothrow) TAlignedStep(&aligned);
  ASSERT_NE(step, nullptr);
  ASSERT_NE(bigStep, nullptr);
  ASSERT_NE(alignedStep, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alignedStep) % 64, 0u);
  EXPECT_EQ(steps.Items(0), step);
  EXPECT_EQ(step->Length, 7);
  delete step;
  EXPECT_EQ(steps.Count(), 0);
  // The others go with their collections.

  // A failing constructor gives the memory back (the sanitizer build's leak
  // check sees it) and the exception goes on.
  rtl::TCollection refused(TRefusedStep::StaticClass());
  EXPECT_THROW((void)new (std::nothrow) TRefusedStep(&refused), std::runtime_error);
  EXPECT_EQ(refused.Count(), 0);
}

TEST(ItemNew, NothrowGivesNullWhenTheHeapRefuses) {
  rtl::TCollection big(TBigStep::StaticClass());
  failNext = true;
  EXPECT_EQ(new (std::nothrow) TBigStep(&big), nullptr);
  EXPECT_EQ(big.Count(), 0);

  // A small item in a thread that has no block yet asks the heap for one.
  std::thread fresh([] {
    rtl::TCollection steps(TStep::StaticClass());
    failNext = true;
    EXPECT_EQ(new (std::nothrow) TStep(&steps), nullptr);
    EXPECT_EQ(steps.Count(), 0);
    TStep* step = new (std::nothrow) TStep(&steps);  // the heap serves again
    EXPECT_NE(step, nullptr);
    EXPECT_EQ(steps.Count(), 1);
  });
  fresh.join();
}

}  // namespace
