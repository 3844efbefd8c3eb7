/*
 * Converts sample objects to text and back on eight threads at once and checks that every result
 * matches. The threads report through two atomic counters and a mutex-guarded list of escaped
 * errors, which are judged only after all of them have joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/strings.h>
#include "demo/sample.h"
#include "trackdata/UTTrackData.h"

namespace {

std::vector<std::string> Listing(const rtl::TComponent& component) {
  rtl::TStringList lines;
  static_cast<const trackdata::TTrackData&>(component)._debug(lines);
  return lines.Lines();
}

// Conversions in both directions from several threads at once, successful
// and failing ones mixed, each thread on objects of its own.
TEST(ReaderThreads, ConcurrentConversionsAgree) {
  constexpr int kThreads = 8;
  constexpr int kIterations = 200;
  const std::string broken =
      "object TTrackData\r\n  TrackList = <\r\n    item\r\n      TrackName = 't'\r\n    end>\r\n"
      "  object C: TComponent\r\n  end\r\n  object D: TComponent\r\n    Foo = 1\r\n  end\r\n"
      "end\r\n";
  const std::string brokenMessage = "Error reading D.Foo: Property Foo does not exist";

  std::atomic<int> mismatches{0};
  std::atomic<int> failures{0};
  std::mutex unexpectedLock;
  std::vector<std::string> unexpected;  // what escaped a thread
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // An exception leaving a thread function would call std::terminate, so it is caught here and
      // kept for the check after the joins.
      try {
        for (int i = 0; i < kIterations; ++i) {
          auto sample = demo::BuildSampleTrackData();
          const std::string text = objecttext::ClassesToString(*sample);
          // The input holds the same object twice in a row, yet the result must list like a single
          // sample.
          auto read = objecttext::StringToClasses(text + text);
          // The class name comes first because || then skips Listing(), whose static_cast is valid
          // only for a TTrackData.
          if (read->ClassName() != "TTrackData" || Listing(*read) != Listing(*sample)) ++mismatches;
          if (i % 10 != 0) continue;
          try {
            auto never = objecttext::StringToClasses(broken);
            ++mismatches;
          } catch (const rtl::EReadError& e) {
            if (e.Message() == brokenMessage) ++failures;
          }
        }
      } catch (const std::exception& e) {
        std::lock_guard guard(unexpectedLock);
        unexpected.push_back(e.what());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(unexpected, std::vector<std::string>{});
  EXPECT_EQ(mismatches.load(), 0);
  // The failing conversion runs for i = 0, 10, ... 190, so 20 times per thread and 8 * 200 / 10 =
  // 160 times in all.
  EXPECT_EQ(failures.load(), kThreads * kIterations / 10);
}

}  // namespace
