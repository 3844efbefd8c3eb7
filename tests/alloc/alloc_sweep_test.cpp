// Every allocation of reading, parsing, formatting and writing fails once in
// turn: the call throws std::bad_alloc (or, where a failure is absorbed, gives
// its result all the same), leaks nothing (the sanitizer build checks that at
// exit) and the next call gives the same result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/reader.h>
#include <objecttext/writer.h>
#include "demo/sample.h"
#include "plain_every_kind.h"
#include "support/piece_source.h"
#include "trackdata/UTTrackData.h"

namespace {

// Counted on the thread that armed it only; 0 fails none.
thread_local bool armed = false;
thread_local long seen = 0;
thread_local long failAt = 0;

bool FailsNow() noexcept {
  return armed && ++seen == failAt;
}

void* Allocate(std::size_t size) {
  if (FailsNow()) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (FailsNow()) throw std::bad_alloc();
  const auto a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a != 0 ? (size + a - 1) / a * a : a))
    return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace {

using namespace objecttext;

// Runs the call under test with allocations counted, and failing when armed so.
template <class Call>
auto Armed(Call&& call) {
  struct TDisarm {
    ~TDisarm() { armed = false; }
  } disarm;
  seen = 0;
  armed = true;
  return call();
}

std::string Described(const rtl::TComponent& component) {
  return WriteObjectText(component);
}
std::string Described(const TObjectTextNode& tree) {
  return FormatObjectText(tree);
}

// Each call of the operations on one text, its result as text.
struct TOperation {
  const char* Name;
  std::function<std::string()> Run;
};

std::vector<TOperation> Operations(const std::string& text) {
  auto tree = std::make_shared<TObjectTextNode>(ParseObjectText(text));
  auto component = std::shared_ptr<rtl::TComponent>(ReadObjectText(text));
  return {
      {"ReadObjectText(text)",
       [=] { return Described(*Armed([&] { return ReadObjectText(text); })); }},
      {"ReadObjectText(source)",
       [=] {
         testsupport::TPieceSource source(text, {1000});
         return Described(*Armed([&] { return ReadObjectText(source); }));
       }},
      {"ReadObjectText(source, root)",
       [=] {
         testsupport::TPieceSource source(text);
         trackdata::TTrackData root(nullptr);
         Armed([&] {
           ReadObjectText(source, root);
           return 0;
         });
         return Described(root);
       }},
      {"ReadObjectTextNode(const&)",
       [=] { return Described(*Armed([&] { return ReadObjectTextNode(*tree); })); }},
      {"ReadObjectTextNode(&&)",
       [=] {
         TObjectTextNode copy = *tree;
         return Described(*Armed([&] { return ReadObjectTextNode(std::move(copy)); }));
       }},
      {"ParseObjectText(text)",
       [=] { return Described(Armed([&] { return ParseObjectText(text); })); }},
      {"ParseObjectText(source)",
       [=] {
         testsupport::TPieceSource source(text, {1000});
         return Described(Armed([&] { return ParseObjectText(source); }));
       }},
      {"FormatObjectText", [=] { return Armed([&] { return FormatObjectText(*tree); }); }},
      {"WriteObjectText", [=] { return Armed([&] { return WriteObjectText(*component); }); }},
      {"ClassesToString", [=] { return Armed([&] { return ClassesToString(*component); }); }},
      {"BuildObjectTextNode",
       [=] { return Described(Armed([&] { return BuildObjectTextNode(*component); })); }},
  };
}

// Writing and reading a plain struct of every member type, its results as
// the text it writes.
std::vector<TOperation> PlainOperations() {
  auto value = std::make_shared<plaintest::TAll>();
  value->Title = "Caf\xC3\xA9";
  value->Ratio = 0.1;
  value->Styles = {plaintest::TStyle::Bold};
  value->Data.assign(40, std::byte{7});
  value->Entries.resize(3);
  value->Entries[1].Caption = std::string(80, 'c');
  value->Words = {"a", "b"};
  value->Grid = {{plaintest::TShade::Blue}};
  value->Note = "n";
  value->Override = plaintest::TFont{};
  value->Extra = std::make_unique<plaintest::TEntry>();
  value->Scores = {{"k", 1}};
  value->Fonts = {{"f", {}}};
  const std::string text = Write(*value);
  auto tree = std::make_shared<TObjectTextNode>(ParseObjectText(text));
  return {
      {"Write(plain)", [=] { return Armed([&] { return Write(*value); }); }},
      {"Read<T>(text)", [=] { return Write(Armed([&] { return Read<plaintest::TAll>(text); })); }},
      {"Read(tree, value)",
       [=] {
         plaintest::TAll read;
         Armed([&] {
           Read(*tree, read);
           return 0;
         });
         return Write(read);
       }},
  };
}

// Reading under the keep policy a text of entries, a collection and child
// blocks that the classes do not know: its results as the text written
// back, kept entries included, and the warnings.
std::vector<TOperation> KeepOperations() {
  const std::string text =
      "object TTrackData\r\n"
      "  Version = 'v'\r\n"
      "  Colour = 'a long value of a property that the class does not know'\r\n"
      "  TrackList = <\r\n"
      "    item\r\n"
      "      TrackName = 'a'\r\n"
      "      Lost = <\r\n"
      "        item\r\n"
      "          Deeper = (1 2 3)\r\n"
      "        end>\r\n"
      "    end>\r\n"
      "  WayPointList = 5\r\n"
      "  object C1: TNoSuchClass\r\n"
      "    Tag = 7\r\n"
      "    object C2: TNorThis\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n";
  auto tree = std::make_shared<TObjectTextNode>(ParseObjectText(text));
  auto described = [](const rtl::TComponent& read, const std::vector<TReadWarning>& warnings) {
    std::string shown = WriteObjectText(read);
    for (const TReadWarning& w : warnings) shown += w.Message + " @ " + w.Path + "\n";
    return shown;
  };
  return {
      {"ReadObjectText(text, keep)",
       [=] {
         std::vector<TReadWarning> warnings;
         return described(*Armed([&] {
           return ReadObjectText(text, {TUnknownPolicy::Keep, &warnings});
         }),
                          warnings);
       }},
      {"ReadObjectTextNode(const&, keep)",
       [=] {
         std::vector<TReadWarning> warnings;
         return described(*Armed([&] {
           return ReadObjectTextNode(*tree, {TUnknownPolicy::Keep, &warnings});
         }),
                          warnings);
       }},
  };
}

// Fails allocation 1, 2, ... of each operation in turn: each of the first
// 200, then about `spread` more, evenly apart over the rest.
void Sweep(const std::string& text, long spread);
void Sweep(const std::vector<TOperation>& operations, long spread) {
  for (const TOperation& op : operations) {
    SCOPED_TRACE(op.Name);
    const std::string expected = op.Run();
    const long total = seen;
    ASSERT_GT(total, 0);
    const long stride = std::max(1L, (total - 200) / spread);
    long refused = 0;
    for (long k = 1; k <= total; k += k < 200 ? 1 : stride) {
      failAt = k;
      std::string got;
      bool failed = false;
      try {
        got = op.Run();
      } catch (const std::bad_alloc&) {
        failed = true;
      } catch (const std::exception& e) {
        ADD_FAILURE() << "allocation " << k << " of " << total << " failed as: " << e.what();
        failed = true;
      }
      failAt = 0;
      if (failed) {
        ++refused;
      } else {
        EXPECT_EQ(got, expected) << "allocation " << k << " of " << total;
      }
      ASSERT_EQ(op.Run(), expected) << "after allocation " << k << " of " << total << " failed";
    }
    EXPECT_GT(refused, 0);
  }
}

void Sweep(const std::string& text, long spread) {
  Sweep(Operations(text), spread);
}

TEST(AllocationFailures, SmallText) {
  Sweep(ClassesToString(*demo::BuildSampleTrackData()), 1'000'000);
}

// A thousand points: every allocation up to the 200th, then about 300 more
// spread over the rest, which keeps the run to seconds also under the
// sanitizers; the allocations of a long text repeat those of its first items.
TEST(AllocationFailures, ThousandPoints) {
  auto data = demo::BuildSampleTrackData();
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    data->TrackList()->GetTrack(0)->TrackPoints()->AddPoint("4" + n, "-3." + n, n, "t" + n, i * 0.5,
                                                            -i * 0.25);
  }
  Sweep(ClassesToString(*data), 300);
}

TEST(AllocationFailures, KeptEntries) {
  Sweep(KeepOperations(), 1'000'000);
}

TEST(AllocationFailures, PlainTypes) {
  Sweep(PlainOperations(), 1'000'000);
}

// A component's destructor takes it off its owner's names without making a
// string; a rename that fails to allocate leaves the names as they were.
TEST(AllocationFailures, ComponentNames) {
  const std::string longName = "AComponentNameTooLongForTheShortStringForm";
  rtl::TComponent owner(nullptr);
  auto* child = new rtl::TComponent(&owner);
  child->SetName(longName);
  failAt = 1;
  Armed([&] {
    delete child;
    return 0;
  });
  failAt = 0;
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(owner.FindComponent(longName), nullptr);

  rtl::TComponent& named = *new rtl::TComponent(&owner);
  named.SetName(longName);
  const std::string renamed = "AnotherNameTooLongForTheShortStringForm";
  for (long k = 1;; ++k) {
    failAt = k;
    bool failed = false;
    try {
      Armed([&] {
        named.SetName(renamed);
        return 0;
      });
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    failAt = 0;
    if (!failed) break;
    EXPECT_EQ(named.Name(), longName);
    EXPECT_EQ(owner.FindComponent(longName), &named);
    EXPECT_EQ(owner.FindComponent(renamed), nullptr);
  }
  EXPECT_EQ(owner.FindComponent(renamed), &named);
  EXPECT_EQ(owner.FindComponent(longName), nullptr);
  EXPECT_EQ(owner.FindComponent("ANOTHERNAMETOOLONGFORTHESHORTSTRINGFORM"), &named);
}

}  // namespace
