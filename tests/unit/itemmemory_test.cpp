// Collection items share blocks of memory. These tests make and free items of
// several sizes in the patterns a program uses: whole collections, single
// items out of order, items that outlive the thread that made them, items
// freed by other threads at once, and constructors that fail. The sanitizer
// build turns a block freed too early into a use after free and a block never
// freed into a leak.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <objecttext/rtl/classes.h>

namespace {

// Items whose every byte of payload is written and checked.
template <std::size_t Bytes, std::size_t Align = alignof(std::max_align_t)>
class TSized : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TSized, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;

  void Fill(unsigned char mark) { std::memset(payload_, mark, Bytes); }
  bool Holds(unsigned char mark) const {
    return std::all_of(payload_, payload_ + Bytes, [&](unsigned char c) { return c == mark; });
  }

 private:
  alignas(Align) unsigned char payload_[Bytes];
};

using TTiny = TSized<1>;
using TPointSized = TSized<136>;
using TLargest = TSized<992>;  // 1,008 bytes: the largest that still shares a block
using TLarge = TSized<4000>;   // more than a block's share: alone on the heap
using TOverAligned = TSized<48, 64>;

// The checks every item class goes through: items aligned, apart from each
// other, and each keeping what was written into it while others come and go.
template <class Item>
void CheckItems(int count) {
  SCOPED_TRACE(testing::Message() << "item of " << sizeof(Item) << " bytes, aligned to "
                                  << alignof(Item));
  rtl::TCollection list(Item::StaticClass());
  std::vector<Item*> items;
  for (int i = 0; i < count; ++i) {
    auto* item = static_cast<Item*>(list.Add());
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(item) % alignof(Item), 0u);
    item->Fill(static_cast<unsigned char>(i));
    items.push_back(item);
  }
  ASSERT_EQ(list.Count(), count);

  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
  for (Item* item : items) {
    const auto start = reinterpret_cast<std::uintptr_t>(item);
    spans.emplace_back(start, start + sizeof(Item));
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    ASSERT_LE(spans[i - 1].second, spans[i].first) << "two items overlap";

  // Every third item freed alone, then new ones made among the rest.
  for (int i = 0; i < count; i += 3) delete items[i];
  for (int i = 0; i < count; i += 3) {
    items[i] = static_cast<Item*>(list.Add());
    items[i]->Fill(static_cast<unsigned char>(i + 1));
  }
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(items[i]->Holds(static_cast<unsigned char>(i % 3 == 0 ? i + 1 : i))) << i;
  ASSERT_EQ(list.Count(), count);
}

TEST(ItemMemory, ItemsOfEverySizeStayApartAndIntact) {
  // Enough items for several blocks of each size.
  CheckItems<TTiny>(3000);
  CheckItems<TPointSized>(1000);
  static_assert(sizeof(TLargest) == 1008 || sizeof(void*) != 8);
  CheckItems<TLargest>(100);
  CheckItems<TLarge>(50);
  CheckItems<TOverAligned>(1000);
}

TEST(ItemMemory, ItemsOutliveTheThreadThatMadeThem) {
  auto list = std::make_unique<rtl::TCollection>(TPointSized::StaticClass());
  std::thread maker([&] {
    for (int i = 0; i < 500; ++i) static_cast<TPointSized*>(list->Add())->Fill(7);
  });
  maker.join();
  ASSERT_EQ(list->Count(), 500);
  for (int i = 0; i < list->Count(); ++i)
    ASSERT_TRUE(static_cast<TPointSized*>(list->Items(i))->Holds(7)) << i;
  list.reset();
}

TEST(ItemMemory, ItemsOfOneBlockFreedByManyThreadsAtOnce) {
  constexpr int kThreads = 4, kItems = 20000;
  // Items of no collection, so that each thread can free its share alone.
  std::vector<TPointSized*> items;
  for (int i = 0; i < kItems; ++i) items.push_back(new TPointSized(nullptr));
  // Thread t frees every item whose index leaves t, so each block's items go
  // from all the threads in turn.
  std::vector<std::thread> freers;
  for (int t = 0; t < kThreads; ++t)
    freers.emplace_back([&, t] {
      for (int i = t; i < kItems; i += kThreads) delete items[i];
    });
  for (auto& f : freers) f.join();
}

class TFailing : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TFailing, rtl::TCollectionItem)

 public:
  explicit TFailing(rtl::TCollection* collection) : TCollectionItem(collection) {
    if (++made % 3 == 0) throw std::runtime_error("refused");
  }
  static inline int made = 0;
  std::string text = std::string(40, 'x');
};

TEST(ItemMemory, AFailedConstructionGivesItsSlotBack) {
  // In a thread of its own, so that its blocks are given up when it ends and
  // a slot kept by mistake leaves a block no one frees.
  int refused = 0;
  std::thread worker([&] {
    rtl::TCollection list(TFailing::StaticClass());
    for (int i = 0; i < 600; ++i) {
      try {
        list.Add();
      } catch (const std::runtime_error&) {
        ++refused;
      }
    }
    EXPECT_EQ(list.Count(), 400);
  });
  worker.join();
  EXPECT_EQ(refused, 200);
}

}  // namespace
