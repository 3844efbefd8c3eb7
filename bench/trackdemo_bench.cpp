// Object text writing and reading of generated track data sets, with three
// JSON libraries on the same data as yardsticks. Every row reports the time
// per point (track points and waypoints) and the bytes of text it handles.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/rtl/strings.h>
#include <objecttext/writer.h>
#include "datasets.h"
#include "heap_counter.h"
#include "json_peers.h"
#include "object_steps.h"
#include "objecttext/lexer.h"

namespace bench {
namespace {

void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {1'000, 100'000, 1'000'000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
}

// Memory rows measure one call: the counting is exact, not statistical.
void MemorySizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n : {1'000, 100'000, 1'000'000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

void Report(benchmark::State& state, std::size_t points, std::size_t bytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(points),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReportMemory(benchmark::State& state, const heap::Usage& usage, std::size_t textBytes) {
  const double text = static_cast<double>(textBytes);
  state.counters["text_bytes"] = text;
  state.counters["peak_bytes"] = static_cast<double>(usage.Peak);
  state.counters["peak_per_text"] = static_cast<double>(usage.Peak) / text;
  state.counters["result_bytes"] = static_cast<double>(usage.Held);
}

// Runs body, or marks the row failed with the reason when setting it up throws.
template <class Body>
void Guarded(benchmark::State& state, Body body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

// ---- writing ----

void ObjectText_Write(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const auto& objects = set.Objects();
    const std::size_t bytes = set.ObjectText().size();
    for (auto _ : state) benchmark::DoNotOptimize(objecttext::ClassesToString(objects));
    Report(state, set.Points(), bytes);
  });
}

// The tree path of writing, for callers that want the tree: what is
// written, then its layout. ClassesToString writes straight from the objects.
void ObjectText_BuildTree(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const auto& objects = set.Objects();
    const std::size_t bytes = set.ObjectText().size();
    for (auto _ : state) benchmark::DoNotOptimize(objecttext::BuildObjectTextNode(objects));
    Report(state, set.Points(), bytes);
  });
}

void ObjectText_FormatTree(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const objecttext::TObjectTextNode tree = objecttext::BuildObjectTextNode(set.Objects());
    const std::size_t bytes = set.ObjectText().size();
    for (auto _ : state) benchmark::DoNotOptimize(objecttext::FormatObjectText(tree));
    Report(state, set.Points(), bytes);
  });
}

// The same data as a described plain struct, in UTF-8 as the JSON rows
// write it.
void ObjectText_WritePlain(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const auto& data = set.PlainUtf8();
    const std::size_t bytes = objecttext::Write(data).size();
    for (auto _ : state) benchmark::DoNotOptimize(objecttext::Write(data));
    Report(state, set.Points(), bytes);
  });
}

void Nlohmann_Write(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const auto& data = set.PlainUtf8();
    const std::size_t bytes = set.NlohmannText().size();
    for (auto _ : state) benchmark::DoNotOptimize(NlohmannWrite(data));
    Report(state, set.Points(), bytes);
  });
}

void RapidJson_Write(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const auto& data = set.PlainUtf8();
    const std::size_t bytes = set.RapidJsonText().size();
    for (auto _ : state) {
      // A new buffer each time, as the other rows build a new string.
      rapidjson::StringBuffer buffer;
      RapidJsonWrite(data, buffer);
      benchmark::DoNotOptimize(buffer.GetString());
    }
    Report(state, set.Points(), bytes);
  });
}

// ---- reading; every result is freed inside the loop, in all rows alike ----

void ObjectText_Read(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    set.ReadBack();  // checks once that the text reads back to the same data
    const std::string& text = set.ObjectText();
    for (auto _ : state) benchmark::DoNotOptimize(objecttext::StringToClasses(text));
    Report(state, set.Points(), text.size());
  });
}

// The objects of the reading alone: the same objects made, set through their
// published properties and freed, from the text's steps recorded beforehand.
// What the reading costs beyond this row is the text's part.
void ObjectText_ObjectsAlone(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.ObjectText();
    const ObjectSteps steps = RecordSteps(objecttext::ParseObjectText(text), set.ReadBack());
    for (auto _ : state) benchmark::DoNotOptimize(ReplaySteps(steps));
    Report(state, set.Points(), text.size());
  });
}

// Every token of the text scanned by the parser's lexer, nothing made: the
// share of the reading that is tokens alone, beside ObjectsAlone's objects.
// An identifier's "=" is passed as the reading passes it, with the value's
// token scanned in the same step.
std::size_t ScanTokens(std::string_view text, std::size_t& items) {
  using objecttext::detail::TLexer;
  using objecttext::detail::TTokenKind;
  TLexer lex(text);
  std::size_t tokens = 0;
  items = 0;
  lex.Next();
  while (lex.Kind != TTokenKind::End) {
    ++tokens;
    if (lex.IsWord("item")) ++items;
    if (lex.Kind == TTokenKind::Ident && lex.SkipAssign())
      ++tokens;
    else
      lex.Next();
  }
  return tokens;
}

void ObjectText_Tokens(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.ObjectText();
    // Every item of the text is seen, so the scan went through all of it.
    std::size_t items = 0;
    ScanTokens(text, items);
    if (items != set.Points() + set.Plain().TrackList.size())
      throw std::runtime_error("the lexer did not see every item of the text");
    for (auto _ : state) benchmark::DoNotOptimize(ScanTokens(text, items));
    Report(state, set.Points(), text.size());
  });
}

void ObjectText_Parse(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.ObjectText();
    for (auto _ : state) benchmark::DoNotOptimize(objecttext::ParseObjectText(text));
    Report(state, set.Points(), text.size());
  });
}

void Nlohmann_Read(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.NlohmannText();
    if (!(NlohmannRead(text) == set.PlainUtf8()))
      throw std::runtime_error("nlohmann::json did not read its text back to the same data");
    for (auto _ : state) benchmark::DoNotOptimize(NlohmannRead(text));
    Report(state, set.Points(), text.size());
  });
}

void Nlohmann_Parse(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.NlohmannText();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    Report(state, set.Points(), text.size());
  });
}

void RapidJson_Read(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.RapidJsonText();
    // Its default parsing may miss the nearest double by a unit in the last place.
    if (!SameData(RapidJsonRead(text), set.PlainUtf8(), 1e-15))
      throw std::runtime_error("RapidJSON did not read its text back to the same data");
    for (auto _ : state) benchmark::DoNotOptimize(RapidJsonRead(text));
    Report(state, set.Points(), text.size());
  });
}

// The plain struct read back from its own text, into the same structs that
// the JSON rows fill.
void ObjectText_ReadPlain(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string text = objecttext::Write(set.PlainUtf8());
    if (!(objecttext::Read<PlainTrackData>(text) == set.PlainUtf8()))
      throw std::runtime_error("the plain text did not read back to the same data");
    for (auto _ : state) benchmark::DoNotOptimize(objecttext::Read<PlainTrackData>(text));
    Report(state, set.Points(), text.size());
  });
}

void SimdJson_Read(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    // The text RapidJSON wrote, copied once with the padding simdjson reads
    // past its end, as its own loading functions would hand it over.
    const simdjson::padded_string text(set.RapidJsonText());
    simdjson::ondemand::parser parser;
    if (!(SimdJsonRead(text, parser) == set.PlainUtf8()))
      throw std::runtime_error("simdjson did not read the RapidJSON text to the same data");
    for (auto _ : state) benchmark::DoNotOptimize(SimdJsonRead(text, parser));
    Report(state, set.Points(), text.size());
  });
}

// What SimdJsonWalk sums over a data set: every string's length, every integer.
std::size_t WalkSum(const PlainTrackData& d) {
  std::size_t sum = 0;
  auto point = [&](const PlainPoint& p) {
    sum += p.Lat.size() + p.Lon.size() + p.Ele.size() + p.Time.size();
  };
  for (const std::string* s : {&d.Creator, &d.Version, &d.Xsi, &d.HRef, &d.Text, &d.Time, &d.MinLat,
                               &d.MinLon, &d.MaxLat, &d.MaxLon})
    sum += s->size();
  for (const PlainTrack& t : d.TrackList) {
    for (const PlainPoint& p : t.TrackPoints) point(p);
    sum += t.TrackName.size() + static_cast<std::size_t>(std::int64_t{t.PaintWidth}) +
           static_cast<std::size_t>(std::int64_t{t.PaintColor});
  }
  for (const PlainWayPoint& w : d.WayPointList) {
    point(w.Point);
    sum += w.Nombre.size() + w.Desc.size() + w.Simbolo.size();
  }
  return sum + 1;  // the floats are not all zero
}

// simdjson's text part of its read: the same walk with nothing made.
void SimdJson_Walk(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const simdjson::padded_string text(set.RapidJsonText());
    simdjson::ondemand::parser parser;
    if (SimdJsonWalk(text, parser) != WalkSum(set.PlainUtf8()))
      throw std::runtime_error("simdjson's walk did not visit every value");
    for (auto _ : state) benchmark::DoNotOptimize(SimdJsonWalk(text, parser));
    Report(state, set.Points(), text.size());
  });
}

void RapidJson_Parse(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.RapidJsonText();
    for (auto _ : state) {
      rapidjson::Document doc;
      doc.Parse(text.data(), text.size());
      benchmark::DoNotOptimize(doc.IsObject());
    }
    Report(state, set.Points(), text.size());
  });
}

// ---- the listing of the data read back ----

void Listing(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const auto& data = set.ReadBack();
    const std::size_t bytes = ListingText(data).size();
    for (auto _ : state) {
      rtl::TStringList list;
      data._debug(list);
      benchmark::DoNotOptimize(list.Count());
    }
    Report(state, set.Points(), bytes);
  });
}

// ---- peak extra heap while reading, beyond the text itself ----

void ObjectText_ReadMemory(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.ObjectText();
    heap::Usage usage;
    for (auto _ : state) {
      heap::Start();
      auto result = objecttext::StringToClasses(text);
      usage = heap::Stop();
      benchmark::DoNotOptimize(result.get());
    }
    ReportMemory(state, usage, text.size());
  });
}

void ObjectText_ParseMemory(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.ObjectText();
    heap::Usage usage;
    for (auto _ : state) {
      heap::Start();
      auto tree = objecttext::ParseObjectText(text);
      usage = heap::Stop();
      benchmark::DoNotOptimize(tree.ClassName.data());
    }
    ReportMemory(state, usage, text.size());
  });
}

void Nlohmann_ReadMemory(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.NlohmannText();
    heap::Usage usage;
    for (auto _ : state) {
      heap::Start();
      auto result = NlohmannRead(text);
      usage = heap::Stop();
      benchmark::DoNotOptimize(result.TrackList.data());
    }
    ReportMemory(state, usage, text.size());
  });
}

void RapidJson_ReadMemory(benchmark::State& state) {
  Guarded(state, [&] {
    DataSet& set = GetDataSet(state.range(0));
    const std::string& text = set.RapidJsonText();
    heap::Usage usage;
    for (auto _ : state) {
      heap::Start();
      auto result = RapidJsonRead(text, /*countHeap=*/true);
      usage = heap::Stop();
      benchmark::DoNotOptimize(result.TrackList.data());
    }
    ReportMemory(state, usage, text.size());
  });
}

BENCHMARK(ObjectText_Write)->Apply(Sizes);
BENCHMARK(ObjectText_BuildTree)->Apply(Sizes);
BENCHMARK(ObjectText_FormatTree)->Apply(Sizes);
BENCHMARK(ObjectText_WritePlain)->Apply(Sizes);
BENCHMARK(RapidJson_Write)->Apply(Sizes);
BENCHMARK(Nlohmann_Write)->Apply(Sizes);
BENCHMARK(ObjectText_Read)->Apply(Sizes);
BENCHMARK(ObjectText_ObjectsAlone)->Apply(Sizes);
BENCHMARK(ObjectText_Tokens)->Apply(Sizes);
BENCHMARK(ObjectText_ReadPlain)->Apply(Sizes);
BENCHMARK(RapidJson_Read)->Apply(Sizes);
BENCHMARK(SimdJson_Read)->Apply(Sizes);
BENCHMARK(SimdJson_Walk)->Apply(Sizes);
BENCHMARK(Nlohmann_Read)->Apply(Sizes);
BENCHMARK(ObjectText_Parse)->Apply(Sizes);
BENCHMARK(RapidJson_Parse)->Apply(Sizes);
BENCHMARK(Nlohmann_Parse)->Apply(Sizes);
BENCHMARK(Listing)->Apply(Sizes);
BENCHMARK(ObjectText_ReadMemory)->Apply(MemorySizes);
BENCHMARK(ObjectText_ParseMemory)->Apply(MemorySizes);
BENCHMARK(RapidJson_ReadMemory)->Apply(MemorySizes);
BENCHMARK(Nlohmann_ReadMemory)->Apply(MemorySizes);

}  // namespace
}  // namespace bench
