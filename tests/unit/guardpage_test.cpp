// Every prefix of a few texts, placed so that its last byte is the last one
// before a page that may not be read: parsing and reading one byte too far
// ends the program. One text per kind of value, a collection, child blocks,
// and one longer than a page.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include "demo/sample.h"
#include "support/lines.h"
#include "trackdata/UTTrackData.h"

using namespace objecttext;
using testsupport::Lines;

namespace {

// Pages that end in one no access is allowed to.
class TGuardedPages {
 public:
  explicit TGuardedPages(std::size_t bytes) {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (bytes + page_ - 1) / page_ * page_ + page_;
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<char*>(p);
    if (mprotect(base_ + size_ - page_, page_, PROT_NONE) != 0) {
      munmap(base_, size_);
      base_ = nullptr;
    }
  }
  ~TGuardedPages() {
    if (base_) munmap(base_, size_);
  }
  TGuardedPages(const TGuardedPages&) = delete;
  TGuardedPages& operator=(const TGuardedPages&) = delete;

  bool Ready() const { return base_ != nullptr; }
  // text copied to end right at the guard page.
  std::string_view Place(std::string_view text) {
    char* end = base_ + size_ - page_;
    std::memcpy(end - text.size(), text.data(), text.size());
    return {end - text.size(), text.size()};
  }

 private:
  std::size_t page_ = 0;
  std::size_t size_ = 0;
  char* base_ = nullptr;
};

std::string LongText() {
  auto data = demo::BuildSampleTrackData();
  for (int i = 0; i < 60; ++i)
    data->TrackList()->GetTrack(1)->TrackPoints()->AddPoint(
        "40." + std::to_string(i), "-3.7", "650", "2024-05-01T10:00:00Z", 40.5, -3.7);
  return ClassesToString(*data);
}

std::vector<std::string> Texts() {
  auto entry = [](std::string_view line) {
    return Lines({"object A: TComponent", std::string("  ") + std::string(line), "end"});
  };
  std::vector<std::string> texts = {
      entry("Tag = -2147483648"),
      entry("Big = 123456789012345678"),
      entry("F = -1.25E-300"),
      entry("C = 12.5c"),
      entry("S = 1.5s"),
      entry("D = 45000.25d"),
      entry("T = 'it''s a string, longer than a short one' + #13#10'next'"),
      entry("W = 'wide '#20013#65"),
      entry("E = fsBold"),
      entry("P = Some.Dotted.Name"),
      entry("Set = [fsBold, fsItalic]"),
      entry("L = (1 2.5 'x' (nil True) False Null)"),
      entry("B = {\r\n    0A1B2C3D\r\n    4E5F}"),
      entry("Empty = <>"),
      Lines({"object A: TComponent", "  object B: TComponent", "    Tag = 1", "  end",
             "  inherited C: TComponent", "  end", "  inline D: TComponent", "  end", "end"}),
      ClassesToString(*demo::BuildSampleTrackData()),
      LongText(),
  };
  return texts;
}

// Parses and reads every prefix of every text where it stands; each call
// succeeds or fails with one of the library's failures.
TEST(GuardPage, NoPrefixIsReadPastItsEnd) {
  const std::vector<std::string> texts = Texts();
  ASSERT_GT(texts.back().size(), 4096u);
  for (const std::string& text : texts) {
    TGuardedPages pages(text.size());
    ASSERT_TRUE(pages.Ready());
    for (std::size_t n = 0; n <= text.size(); ++n) {
      const std::string_view prefix = pages.Place(std::string_view(text).substr(0, n));
      try {
        ParseObjectText(prefix);
      } catch (const rtl::Exception&) {
      }
      try {
        ReadObjectText(prefix);
      } catch (const rtl::Exception&) {
      }
    }
    EXPECT_NO_THROW(ParseObjectText(pages.Place(text))) << text;
  }
}

}  // namespace
