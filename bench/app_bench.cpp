// The window's convert command, clicked with an empty window and with the
// text areas already holding the output of earlier clicks. Reading takes the
// first object text alone, so a click should cost the same however much the
// text areas hold.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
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

void Convert_Click(benchmark::State& state) {
  const std::int64_t earlier = state.range(0);
  const bool withEvents = state.range(1) != 0;
  const auto sample = demo::BuildSampleTrackData();
  const std::string text = objecttext::ClassesToString(*sample);
  rtl::TStringList listing;
  sample->_debug(listing);
  std::string listingText = listing.Text();
  listingText.resize(listingText.size() - 2);

  app::TForm1 form;
  form.show();
  Prefill(*form.Memo1(), text, earlier);
  Prefill(*form.Memo2(), listingText, earlier);
  QApplication::processEvents();
  const int end1 = EndPosition(*form.Memo1()), end2 = EndPosition(*form.Memo2());
  const int blocks1 = form.Memo1()->document()->blockCount();
  // Every click finds the text areas as set up.
  auto restore = [&] {
    CutBack(*form.Memo1(), end1);
    CutBack(*form.Memo2(), end2);
    QApplication::processEvents();
  };
  // One click first, so that font and shaping caches are warm in every row.
  form.Button4()->click();
  restore();

  for (auto _ : state) {
    form.Button4()->click();
    // The text areas finish some work (the caret, scrolling, painting) on
    // the next turn of the event loop; the user waits for that too.
    if (withEvents) QApplication::processEvents();
    state.PauseTiming();
    if (form.Memo1()->document()->blockCount() <= blocks1) {
      state.SkipWithError("the click appended nothing to Memo1");
      break;
    }
    restore();
    state.ResumeTiming();
  }
  state.counters["earlier_texts"] = static_cast<double>(earlier);
  state.counters["with_events"] = withEvents ? 1 : 0;
  state.counters["memo1_chars"] = form.Memo1()->document()->characterCount();
}

BENCHMARK(Convert_Click)
    // earlier texts; 1 = the event-loop turn after the click counted too
    ->ArgsProduct({{0, 1, 10'000}, {0, 1}})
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
