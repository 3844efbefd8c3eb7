// The window's convert command, clicked with an empty window and with the
// text areas already holding the output of earlier clicks. Reading takes the
// first object text alone, so a click should cost the same however much the
// text areas hold.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <objecttext/conversions.h>
#include <objecttext/rtl/strings.h>
#include "app/Unit1.h"
#include "app/memo.h"
#include "demo/sample.h"

namespace {

std::string Repeat(const std::string& text, std::int64_t times) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(times));
  for (std::int64_t i = 0; i < times; ++i) out += text;
  return out;
}

// Puts into memo what `clicks` earlier appends of block left there: each
// block followed by a line break. One append keeps the set-up short.
void Prefill(app::TMemo& memo, const std::string& block, std::int64_t clicks) {
  if (clicks == 0) return;
  std::string all = Repeat(block + "\r\n", clicks);
  all.resize(all.size() - 2);  // the append adds the last line break itself
  memo.AppendLine(all);
}

// Takes off everything after position, i.e. what the last click appended.
void CutBack(app::TMemo& memo, int position) {
  QTextCursor cursor(memo.document());
  cursor.setPosition(position);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

int EndPosition(const app::TMemo& memo) {
  return memo.document()->characterCount() - 1;
}

// What a click converts and lists, as Prefill takes it.
struct TClickTexts {
  std::string Text;
  std::string Listing;
};

TClickTexts SampleTexts() {
  const auto sample = demo::BuildSampleTrackData();
  rtl::TStringList listing;
  sample->_debug(listing);
  std::string listingText = listing.Text();
  listingText.resize(listingText.size() - 2);
  return {objecttext::ClassesToString(*sample), std::move(listingText)};
}

// A shown window whose text areas hold what `earlier` clicks left there, and
// that can be set back to that after each click.
class TClickedForm {
 public:
  TClickedForm(const TClickTexts& texts, std::int64_t earlier) {
    form_.show();
    Prefill(*form_.Memo1(), texts.Text, earlier);
    Prefill(*form_.Memo2(), texts.Listing, earlier);
    QApplication::processEvents();
    end1_ = EndPosition(*form_.Memo1());
    end2_ = EndPosition(*form_.Memo2());
    blocks1_ = form_.Memo1()->document()->blockCount();
    // One click first, so that font and shaping caches are warm in every row.
    Click(false);
    Restore();
  }

  // Clicks the convert button; with events, the event-loop turn after it
  // too: the text areas finish some work (the caret, scrolling, painting) on
  // that turn, and the user waits for it as well.
  void Click(bool withEvents) {
    form_.Button4()->click();
    if (withEvents) QApplication::processEvents();
  }
  bool Appended() const { return form_.Memo1()->document()->blockCount() > blocks1_; }
  // Every click finds the text areas as set up.
  void Restore() {
    CutBack(*form_.Memo1(), end1_);
    CutBack(*form_.Memo2(), end2_);
    QApplication::processEvents();
  }
  int Memo1Chars() const { return form_.Memo1()->document()->characterCount(); }

 private:
  app::TForm1 form_;
  int end1_ = 0, end2_ = 0, blocks1_ = 0;
};

void Convert_Click(benchmark::State& state) {
  const std::int64_t earlier = state.range(0);
  const bool withEvents = state.range(1) != 0;
  TClickedForm form(SampleTexts(), earlier);

  for (auto _ : state) {
    form.Click(withEvents);
    state.PauseTiming();
    if (!form.Appended()) {
      state.SkipWithError("the click appended nothing to Memo1");
      break;
    }
    form.Restore();
    state.ResumeTiming();
  }
  state.counters["earlier_texts"] = static_cast<double>(earlier);
  state.counters["with_events"] = withEvents ? 1 : 0;
  state.counters["memo1_chars"] = form.Memo1Chars();
}

// The same comparison, paired: a window after 10,000 texts and a fresh one,
// clicked in turn (which one first alternates) with the event-loop turn, in
// the same process and the same moments. Rows of their own would each see
// the machine at another time, and the turn's cost moves with that more than
// with the text areas' size; here both clicks of a pair see the same.
void Convert_Click_Paired(benchmark::State& state) {
  const TClickTexts texts = SampleTexts();
  TClickedForm fresh(texts, 0);
  TClickedForm grown(texts, 10'000);
  using TClock = std::chrono::steady_clock;
  auto timed = [](TClickedForm& form) {
    const TClock::time_point start = TClock::now();
    form.Click(true);
    return std::chrono::duration<double>(TClock::now() - start).count();
  };
  double freshTime = 0, grownTime = 0;
  bool grownFirst = false;
  for (auto _ : state) {
    double f = 0, g = 0;
    if (grownFirst) {
      g = timed(grown);
      f = timed(fresh);
    } else {
      f = timed(fresh);
      g = timed(grown);
    }
    grownFirst = !grownFirst;
    if (!fresh.Appended() || !grown.Appended()) {
      state.SkipWithError("the click appended nothing to Memo1");
      break;
    }
    fresh.Restore();
    grown.Restore();
    freshTime += f;
    grownTime += g;
    state.SetIterationTime(f + g);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["first_us"] = freshTime / n * 1e6;
  state.counters["after_10000_us"] = grownTime / n * 1e6;
  state.counters["ratio"] = freshTime > 0 ? grownTime / freshTime : 0;
}

BENCHMARK(Convert_Click)
    // earlier texts; 1 = the event-loop turn after the click counted too
    ->ArgsProduct({{0, 1, 10'000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

BENCHMARK(Convert_Click_Paired)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
