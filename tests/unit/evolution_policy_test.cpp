// Texts of an old and a new declaration of the same classes, each read by
// the other program under each policy for what it does not know: values,
// warnings with their places, and what a kept reading writes back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/kept.h>
#include <objecttext/parser.h>
#include <objecttext/plain.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include <objecttext/writer.h>
#include "support/lines.h"
#include "support/piece_source.h"

using namespace objecttext;
using testsupport::Lines;

// The program as it was: a drawing with a colour, a weight in words, a note,
// marks with notes of their own, and sheets.
namespace v1 {

class TMark : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TMark, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  std::int32_t X = 0;
  std::string Note;
  static auto Published() {
    return rtl::Properties(rtl::Prop<&TMark::X>("X").Default(0), rtl::Prop<&TMark::Note>("Note"));
  }
};

class TDrawing : public rtl::TComponent {
  OBJECTTEXT_CLASS(TDrawing, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string Title;
  std::string Colour;
  std::string Weight;
  std::string Note;
  rtl::TCollectionOf<TMark> Marks;
  static auto Published() {
    return rtl::Properties(
        rtl::Prop<&TDrawing::Title>("Title"), rtl::Prop<&TDrawing::Colour>("Colour"),
        rtl::Prop<&TDrawing::Weight>("Weight"), rtl::Prop<&TDrawing::Note>("Note"),
        rtl::Prop<&TDrawing::Marks>("Marks"));
  }
};

class TSheet : public rtl::TComponent {
  OBJECTTEXT_CLASS(TSheet, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string Caption;
  static auto Published() { return rtl::Properties(rtl::Prop<&TSheet::Caption>("Caption")); }
};

void Register() {
  rtl::RegisterClass<TDrawing>();
  rtl::RegisterClass<TSheet>();
}
void UnRegister() {
  rtl::UnRegisterClass<TDrawing>();
  rtl::UnRegisterClass<TSheet>();
}

}  // namespace v1

// The program now: Colour renamed Color, the weight a number, the note gone,
// a count of layers added, marks without notes, TSheet renamed TLayer, and
// guides added.
namespace v2 {

class TMark : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TMark, rtl::TCollectionItem)

 public:
  using Inherited::Inherited;
  std::int32_t X = 0;
  static auto Published() { return rtl::Properties(rtl::Prop<&TMark::X>("X").Default(0)); }
};

class TDrawing : public rtl::TComponent {
  OBJECTTEXT_CLASS(TDrawing, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string Title;
  std::string Color;
  std::int32_t Weight = 0;
  std::int32_t Layers = 1;
  rtl::TCollectionOf<TMark> Marks;
  static auto Published() {
    return rtl::Properties(
        rtl::Prop<&TDrawing::Title>("Title"), rtl::Prop<&TDrawing::Color>("Color").Alias("Colour"),
        rtl::Prop<&TDrawing::Weight>("Weight").Default(0),
        rtl::Prop<&TDrawing::Layers>("Layers").Default(1), rtl::Prop<&TDrawing::Marks>("Marks"));
  }
};

class TLayer : public rtl::TComponent {
  OBJECTTEXT_CLASS(TLayer, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::string Caption;
  static auto FormerNames() { return rtl::Names("TSheet"); }
  static auto Published() { return rtl::Properties(rtl::Prop<&TLayer::Caption>("Caption")); }
};

class TGuide : public rtl::TComponent {
  OBJECTTEXT_CLASS(TGuide, rtl::TComponent)

 public:
  using Inherited::Inherited;
  std::int32_t Pos = 0;
  static auto Published() { return rtl::Properties(rtl::Prop<&TGuide::Pos>("Pos").Default(0)); }
};

void Register() {
  rtl::RegisterClass<TDrawing>();
  rtl::RegisterClass<TLayer>();
  rtl::RegisterClass<TGuide>();
}
void UnRegister() {
  rtl::UnRegisterClass<TDrawing>();
  rtl::UnRegisterClass<TLayer>();
  rtl::UnRegisterClass<TGuide>();
}

}  // namespace v2

// The same two programs with plain described structs, with the same
// renames. A plain struct owns no components: every child block is unknown
// to either. What a kept reading passes over goes to Kept.
namespace p1 {

struct TMark {
  std::int32_t X = 0;
  std::string Note;
  objecttext::TKeptEntries Kept;
};
OBJECTTEXT_DESCRIBE(TMark, X, Note, Kept)

struct TDrawing {
  std::string Title;
  std::string Colour;
  std::string Weight;
  std::string Note;
  std::vector<TMark> Marks;
  objecttext::TKeptEntries Kept;
};
OBJECTTEXT_DESCRIBE(TDrawing, Title, Colour, Weight, Note, Marks, Kept)

}  // namespace p1

namespace p2 {

struct TMark {
  std::int32_t X = 0;
  objecttext::TKeptEntries Kept;
};
OBJECTTEXT_DESCRIBE(TMark, X, Kept)

struct TDrawing {
  std::string Title;
  std::string Color;
  std::int32_t Weight = 0;
  std::int32_t Layers = 1;
  std::vector<TMark> Marks;
  objecttext::TKeptEntries Kept;
};
OBJECTTEXT_DESCRIBE(TDrawing, Title, (Color, objecttext::Formerly("Colour")), Weight, Layers, Marks,
                    Kept)

// Read as the block of its own text: there its former class name counts.
struct TLayer {
  std::string Caption;
};
constexpr auto FormerNames(const TLayer*) {
  return rtl::Names("TSheet");
}
OBJECTTEXT_DESCRIBE(TLayer, Caption)

}  // namespace p2

// The old program without a place for what it passes over.
namespace p1bare {

struct TMark {
  std::int32_t X = 0;
  std::string Note;
};
OBJECTTEXT_DESCRIBE(TMark, X, Note)

struct TDrawing {
  std::string Title;
  std::string Colour;
  std::string Weight;
  std::string Note;
  std::vector<TMark> Marks;
};
OBJECTTEXT_DESCRIBE(TDrawing, Title, Colour, Weight, Note, Marks)

}  // namespace p1bare

namespace {

const std::string kOldText = Lines({
    "object Drawing: TDrawing",
    "  Title = 'Plan'",
    "  Colour = 'red'",
    "  Weight = 'heavy'",
    "  Note = 'old'",
    "  Marks = <",
    "    item",
    "      X = 1",
    "      Note = 'm'",
    "    end>",
    "  object Sheet1: TSheet",
    "    Caption = 'A'",
    "  end",
    "end",
});

const std::string kNewText = Lines({
    "object Drawing: TDrawing",
    "  Title = 'Plan'",
    "  Color = 'red'",
    "  Weight = 5",
    "  Layers = 2",
    "  Marks = <",
    "    item",
    "      X = 1",
    "    end",
    "    item",
    "      X = 2",
    "    end>",
    "  object Sheet1: TLayer",
    "    Caption = 'A'",
    "  end",
    "  object Guide1: TGuide",
    "    Pos = 3",
    "  end",
    "end",
});

// What the kept reading of the new text writes in the old program: what it
// knows, then what it kept, as the new program wrote it.
const std::string kNewKeptByOld = Lines({
    "object Drawing: TDrawing",
    "  Title = 'Plan'",
    "  Marks = <",
    "    item",
    "      X = 1",
    "    end",
    "    item",
    "      X = 2",
    "    end>",
    "  Color = 'red'",
    "  Weight = 5",
    "  Layers = 2",
    "  object Sheet1: TLayer",
    "    Caption = 'A'",
    "  end",
    "  object Guide1: TGuide",
    "    Pos = 3",
    "  end",
    "end",
});

const std::string kOldKeptByNew = Lines({
    "object Drawing: TDrawing",
    "  Title = 'Plan'",
    "  Color = 'red'",
    "  Marks = <",
    "    item",
    "      X = 1",
    "      Note = 'm'",
    "    end>",
    "  Weight = 'heavy'",
    "  Note = 'old'",
    "end",
});

// Without the old program's knowledge: skipped, nothing of it comes back.
const std::string kOldSkippedByNew = Lines({
    "object Drawing: TDrawing",
    "  Title = 'Plan'",
    "  Color = 'red'",
    "  Marks = <",
    "    item",
    "      X = 1",
    "    end>",
    "end",
});
const std::string kNewSkippedByOld = Lines({
    "object Drawing: TDrawing",
    "  Title = 'Plan'",
    "  Marks = <",
    "    item",
    "      X = 1",
    "    end",
    "    item",
    "      X = 2",
    "    end>",
    "end",
});

struct TWarned {
  std::string Message;
  std::int64_t Line;
  std::int64_t Column;
  std::string Path;
};

const std::vector<TWarned> kOldInNew = {
    {"Error reading Drawing.Weight: Invalid property value", 4, 12, "Weight"},
    {"Error reading Drawing.Note: Property Note does not exist", 5, 3, "Note"},
    {"Error reading Drawing.Marks: Error reading TMark.Note: Property Note does not exist", 9, 7,
     "Marks[0].Note"},
};
const std::vector<TWarned> kNewInOld = {
    {"Error reading Drawing.Color: Property Color does not exist", 3, 3, "Color"},
    {"Error reading Drawing.Weight: Invalid property value", 4, 12, "Weight"},
    {"Error reading Drawing.Layers: Property Layers does not exist", 5, 3, "Layers"},
    {"Class TLayer not found", 13, 18, "Sheet1"},
    {"Class TGuide not found", 16, 18, "Guide1"},
};

// The ways into a reading: the whole text, the text in pieces of 3 bytes,
// its parsed tree kept by the caller, and the tree handed over.
struct TWay {
  const char* Name;
  bool FromTree;
  std::function<std::unique_ptr<rtl::TComponent>(const std::string&, const TReadOptions&)> Read;
};
const TWay kWays[] = {
    {"text", false,
     [](const std::string& t, const TReadOptions& o) { return ReadObjectText(t, o); }},
    {"pieces", false,
     [](const std::string& t, const TReadOptions& o) {
       testsupport::TPieceSource source(t, {3});
       return StringToClasses(source, o);
     }},
    {"tree", true,
     [](const std::string& t, const TReadOptions& o) {
       const TObjectTextNode tree = ParseObjectText(t);
       return ReadObjectTextNode(tree, o);
     }},
    {"tree handed over", true,
     [](const std::string& t, const TReadOptions& o) {
       return ReadObjectTextNode(ParseObjectText(t), o);
     }},
};

struct TRow {
  const char* What;
  bool NewProgram;  // which program reads
  const std::string* Text;
  TUnknownPolicy Policy;
  const std::vector<TWarned>* Warnings;  // under fail, the first is the failure
  const std::string* Written;            // what the reading writes back
};

// Runs read under the row's policy. Under fail it must throw the first of
// the row's warnings, with its place; else it reads (and checks what it
// read), reporting the row's warnings with their places. A tree has no
// lines and columns.
template <class Read>
void CheckReading(const TRow& row, bool fromTree, Read&& read) {
  std::vector<TReadWarning> warnings;
  const TReadOptions options{row.Policy, &warnings};
  if (row.Policy == TUnknownPolicy::Fail) {
    // The first of what the other policies pass over, exactly as it failed before.
    const TWarned& first = row.Warnings->front();
    try {
      read(options);
      ADD_FAILURE() << "no failure";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), first.Message);
      ASSERT_TRUE(e.Place());
      EXPECT_EQ(e.Place()->Line, fromTree ? 0 : first.Line);
      EXPECT_EQ(e.Place()->Column, fromTree ? 0 : first.Column);
      EXPECT_EQ(e.Place()->Path, first.Path);
    }
    EXPECT_TRUE(warnings.empty());
    return;
  }
  read(options);
  ASSERT_EQ(warnings.size(), row.Warnings->size());
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    const TWarned& want = (*row.Warnings)[i];
    EXPECT_EQ(warnings[i].Message, want.Message);
    EXPECT_EQ(warnings[i].Line, fromTree ? 0 : want.Line);
    EXPECT_EQ(warnings[i].Column, fromTree ? 0 : want.Column);
    EXPECT_EQ(warnings[i].Path, want.Path);
  }
}

const TRow kRows[] = {
    {"old text, new program, fail", true, &kOldText, TUnknownPolicy::Fail, &kOldInNew, nullptr},
    {"old text, new program, skip", true, &kOldText, TUnknownPolicy::Skip, &kOldInNew,
     &kOldSkippedByNew},
    {"old text, new program, keep", true, &kOldText, TUnknownPolicy::Keep, &kOldInNew,
     &kOldKeptByNew},
    {"new text, old program, fail", false, &kNewText, TUnknownPolicy::Fail, &kNewInOld, nullptr},
    {"new text, old program, skip", false, &kNewText, TUnknownPolicy::Skip, &kNewInOld,
     &kNewSkippedByOld},
    {"new text, old program, keep", false, &kNewText, TUnknownPolicy::Keep, &kNewInOld,
     &kNewKeptByOld},
};

// The values that each program reads of the other's text, whatever it passes over.
void ExpectValues(const rtl::TComponent& read, bool newProgram) {
  if (newProgram) {
    const auto& d = dynamic_cast<const v2::TDrawing&>(read);
    EXPECT_EQ(d.Title, "Plan");
    EXPECT_EQ(d.Color, "red");  // its former name
    EXPECT_EQ(d.Weight, 0);
    EXPECT_EQ(d.Layers, 1);  // added: the default
    ASSERT_EQ(d.Marks.Count(), 1);
    EXPECT_EQ(d.Marks[0].X, 1);
    ASSERT_EQ(d.ComponentCount(), 1);
    const auto& layer = dynamic_cast<const v2::TLayer&>(*d.Components(0));  // its former class
    EXPECT_EQ(layer.Name(), "Sheet1");
    EXPECT_EQ(layer.Caption, "A");
  } else {
    const auto& d = dynamic_cast<const v1::TDrawing&>(read);
    EXPECT_EQ(d.Title, "Plan");
    EXPECT_EQ(d.Colour, "");
    EXPECT_EQ(d.Weight, "");
    ASSERT_EQ(d.Marks.Count(), 2);
    EXPECT_EQ(d.Marks[1].X, 2);
    EXPECT_EQ(d.ComponentCount(), 0);
  }
}

class EvolutionPolicy : public ::testing::TestWithParam<TRow> {
 protected:
  void SetUp() override { GetParam().NewProgram ? v2::Register() : v1::Register(); }
  void TearDown() override { GetParam().NewProgram ? v2::UnRegister() : v1::UnRegister(); }
};

TEST_P(EvolutionPolicy, EachTextUnderEachPolicyFromTextAndTree) {
  const TRow& row = GetParam();
  for (const TWay& way : kWays) {
    SCOPED_TRACE(way.Name);
    CheckReading(row, way.FromTree, [&](const TReadOptions& options) {
      std::unique_ptr<rtl::TComponent> read = way.Read(*row.Text, options);
      ASSERT_NE(read, nullptr);
      ExpectValues(*read, row.NewProgram);
      ASSERT_NE(row.Written, nullptr);
      EXPECT_EQ(ClassesToString(*read), *row.Written);
      // The tree the writer builds holds the same.
      EXPECT_EQ(FormatObjectText(BuildObjectTextNode(*read)), *row.Written);
      EXPECT_EQ(KeptEntriesOf(*read) != nullptr, row.Policy == TUnknownPolicy::Keep);
    });
  }
}

// A row's test name: the letters and digits of what it reads.
std::string RowName(const ::testing::TestParamInfo<TRow>& info) {
  std::string name;
  for (const char* c = info.param.What; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(OldAndNew, EvolutionPolicy, ::testing::ValuesIn(kRows), RowName);

// The head of a drawing whose collections are passed over: a collection
// entry of an unknown property inside a known item, one of the wrong kind,
// and one that holds collections; then a known property.
const std::string kCollectionsPassedOver = Lines({
    "object Drawing: TDrawing",
    "  Marks = <",
    "    item",
    "      Tags = <",
    "        item",
    "          A = 1",
    "        end>",
    "      X = 4",
    "    end>",
    "  Title = <>",
    "  Extra = <",
    "    item",
    "      Inner = <",
    "        item",
    "          B = 'b'",
    "        end>",
    "    end",
    "    item",
    "    end>",
    "  Weight = 5",
});

// Collections passed over whole, nested, and what follows them read on: a
// collection entry of an unknown property inside a known item, one of the
// wrong kind, and one that holds collections.
TEST(EvolutionCapture, CollectionsPassedOverEndWhereTheyEnd) {
  const std::string text = kCollectionsPassedOver + Lines({"end"});
  const std::string written = Lines({
      "object Drawing: TDrawing",
      "  Weight = 5",
      "  Marks = <",
      "    item",
      "      X = 4",
      "      Tags = <",
      "        item",
      "          A = 1",
      "        end>",
      "    end>",
      "  Title = <>",
      "  Extra = <",
      "    item",
      "      Inner = <",
      "        item",
      "          B = 'b'",
      "        end>",
      "    end",
      "    item",
      "    end>",
      "end",
  });
  v2::Register();
  for (const TWay& way : kWays) {
    SCOPED_TRACE(way.Name);
    std::vector<TReadWarning> warnings;
    const std::unique_ptr<rtl::TComponent> read = way.Read(text, {TUnknownPolicy::Keep, &warnings});
    const auto& d = dynamic_cast<const v2::TDrawing&>(*read);
    EXPECT_EQ(d.Weight, 5);
    ASSERT_EQ(d.Marks.Count(), 1);
    EXPECT_EQ(d.Marks[0].X, 4);
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].Path, "Marks[0].Tags");
    EXPECT_EQ(warnings[1].Message, "Error reading Drawing.Title: Invalid property value");
    EXPECT_EQ(warnings[2].Line, way.FromTree ? 0 : 11);
    EXPECT_EQ(ClassesToString(*read), written);
  }
  v2::UnRegister();
}

// The old program loads the new text, changes what it knows and saves it:
// the new program reads back all it wrote, with the change.
TEST(EvolutionRoundTrip, AnOlderProgramSavesANewerTextWithoutLosingWhatItDoesNotKnow) {
  std::string saved;
  v1::Register();
  {
    std::unique_ptr<rtl::TComponent> read =
        ReadObjectText(kNewText, {TUnknownPolicy::Keep, nullptr});
    static_cast<v1::TDrawing&>(*read).Title = "Edited";
    saved = ClassesToString(*read);
  }
  v1::UnRegister();
  v2::Register();
  std::vector<TReadWarning> warnings;
  const auto again = StringToClasses<v2::TDrawing>(saved, {TUnknownPolicy::Fail, &warnings});
  v2::UnRegister();
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(again->Title, "Edited");
  EXPECT_EQ(again->Color, "red");
  EXPECT_EQ(again->Weight, 5);
  EXPECT_EQ(again->Layers, 2);
  EXPECT_EQ(again->Marks.Count(), 2);
  ASSERT_EQ(again->ComponentCount(), 2);
  EXPECT_EQ(dynamic_cast<const v2::TLayer&>(*again->Components(0)).Caption, "A");
  EXPECT_EQ(dynamic_cast<const v2::TGuide&>(*again->Components(1)).Pos, 3);
}

}  // namespace

namespace {

// ---- the plain structs ----

// The new program's rows are the component path's, but that a plain struct
// owns no components: the child block of the renamed class is passed over,
// and under keep kept and written back.
const std::vector<TWarned> kOldInNewPlain = [] {
  std::vector<TWarned> warnings = kOldInNew;
  warnings.push_back({"Class TSheet not found", 11, 18, "Sheet1"});
  return warnings;
}();

const std::string kOldKeptByNewPlain = Lines({
    "object Drawing: TDrawing",
    "  Title = 'Plan'",
    "  Color = 'red'",
    "  Marks = <",
    "    item",
    "      X = 1",
    "      Note = 'm'",
    "    end>",
    "  Weight = 'heavy'",
    "  Note = 'old'",
    "  object Sheet1: TSheet",
    "    Caption = 'A'",
    "  end",
    "end",
});

// The plain ways in: the text, and its parsed tree.
template <class T>
std::string ReadAndWrite(const std::string& text, bool fromTree, const TReadOptions& options,
                         T& value) {
  if (fromTree)
    Read(ParseObjectText(text), value, options);
  else
    Read(text, value, options);
  return Write(value, "Drawing");
}

void ExpectPlainValues(const p2::TDrawing& d) {
  EXPECT_EQ(d.Title, "Plan");
  EXPECT_EQ(d.Color, "red");  // its former name
  EXPECT_EQ(d.Weight, 0);
  EXPECT_EQ(d.Layers, 1);
  ASSERT_EQ(d.Marks.size(), 1u);
  EXPECT_EQ(d.Marks[0].X, 1);
}
void ExpectPlainValues(const p1::TDrawing& d) {
  EXPECT_EQ(d.Title, "Plan");
  EXPECT_EQ(d.Colour, "");
  EXPECT_EQ(d.Weight, "");
  ASSERT_EQ(d.Marks.size(), 2u);
  EXPECT_EQ(d.Marks[1].X, 2);
}

// The old program's rows are the component path's: it knows no more than
// the plain struct does.
const TRow kPlainRows[] = {
    {"old text, new program, fail", true, &kOldText, TUnknownPolicy::Fail, &kOldInNewPlain,
     nullptr},
    {"old text, new program, skip", true, &kOldText, TUnknownPolicy::Skip, &kOldInNewPlain,
     &kOldSkippedByNew},
    {"old text, new program, keep", true, &kOldText, TUnknownPolicy::Keep, &kOldInNewPlain,
     &kOldKeptByNewPlain},
    {"new text, old program, fail", false, &kNewText, TUnknownPolicy::Fail, &kNewInOld, nullptr},
    {"new text, old program, skip", false, &kNewText, TUnknownPolicy::Skip, &kNewInOld,
     &kNewSkippedByOld},
    {"new text, old program, keep", false, &kNewText, TUnknownPolicy::Keep, &kNewInOld,
     &kNewKeptByOld},
};

template <class T>
void CheckPlainRow(const TRow& row) {
  for (const bool fromTree : {false, true}) {
    SCOPED_TRACE(fromTree ? "tree" : "text");
    CheckReading(row, fromTree, [&](const TReadOptions& options) {
      T value;
      const std::string written = ReadAndWrite(*row.Text, fromTree, options, value);
      ExpectPlainValues(value);
      ASSERT_NE(row.Written, nullptr);
      EXPECT_EQ(written, *row.Written);
      EXPECT_EQ(value.Kept.Properties.empty(), row.Policy != TUnknownPolicy::Keep);
    });
  }
}

class EvolutionPlainPolicy : public ::testing::TestWithParam<TRow> {};

TEST_P(EvolutionPlainPolicy, EachTextUnderEachPolicyFromTextAndTree) {
  if (GetParam().NewProgram)
    CheckPlainRow<p2::TDrawing>(GetParam());
  else
    CheckPlainRow<p1::TDrawing>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(OldAndNew, EvolutionPlainPolicy, ::testing::ValuesIn(kPlainRows), RowName);

// One text read by a component class and by a plain struct of the same
// names and kinds: the same warnings, and under keep the same text back.
// Title was a sub-object once: its entries, a collection among them, now
// lead through a string.
TEST(EvolutionPlain, TheComponentAndThePlainReadingWarnAndKeepAlike) {
  const std::string text = kCollectionsPassedOver + Lines({
                                                        "  Layers = (1 2)",
                                                        "  Pen.Width = 2",
                                                        "  Title.Size = 12",
                                                        "  Title.Lines = <",
                                                        "    item",
                                                        "      X = 1",
                                                        "    end>",
                                                        "  object Ruler1: TRuler",
                                                        "    Pos = 3",
                                                        "    object Inner: TInner",
                                                        "    end",
                                                        "  end",
                                                        "end",
                                                    });
  for (const TUnknownPolicy policy : {TUnknownPolicy::Skip, TUnknownPolicy::Keep}) {
    std::vector<TReadWarning> componentWarnings;
    v2::Register();
    std::string componentWritten;
    {
      const std::unique_ptr<rtl::TComponent> read =
          ReadObjectText(text, {policy, &componentWarnings});
      componentWritten = ClassesToString(*read);
    }
    v2::UnRegister();
    ASSERT_EQ(componentWarnings.size(), 8u);
    EXPECT_EQ(componentWarnings[5].Message,
              "Error reading Drawing.Title.Size: Invalid property path");
    EXPECT_EQ(componentWarnings[5].Path, "Title.Size");
    EXPECT_EQ(componentWarnings[6].Message,
              "Error reading Drawing.Title.Lines: Invalid property path");
    if (policy == TUnknownPolicy::Keep) {
      const std::string kept = Lines({"  Title.Size = 12", "  Title.Lines = <", "    item"});
      EXPECT_NE(componentWritten.find(kept), std::string::npos) << componentWritten;
    }
    for (const bool fromTree : {false, true}) {
      SCOPED_TRACE(fromTree ? "tree" : "text");
      std::vector<TReadWarning> warnings;
      p2::TDrawing value;
      const std::string written = ReadAndWrite(text, fromTree, {policy, &warnings}, value);
      EXPECT_EQ(value.Weight, 5);
      ASSERT_EQ(value.Marks.size(), 1u);
      EXPECT_EQ(value.Marks[0].X, 4);
      ASSERT_EQ(warnings.size(), componentWarnings.size());
      for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i].Message, componentWarnings[i].Message);
        EXPECT_EQ(warnings[i].Line, fromTree ? 0 : componentWarnings[i].Line);
        EXPECT_EQ(warnings[i].Column, fromTree ? 0 : componentWarnings[i].Column);
        EXPECT_EQ(warnings[i].Path, componentWarnings[i].Path);
      }
      EXPECT_EQ(written, componentWritten);
    }
  }
}

// Under keep, a struct without a TKeptEntries member passes over as skip
// does; a struct with one keeps its own (an item's in the item) and only
// what this reading passed over.
TEST(EvolutionPlain, KeepWithoutAPlaceForItSkips) {
  std::vector<TReadWarning> warnings;
  p1bare::TDrawing bare;
  Read(kNewText, bare, {TUnknownPolicy::Keep, &warnings});
  EXPECT_EQ(warnings.size(), kNewInOld.size());
  EXPECT_EQ(Write(bare, "Drawing"), kNewSkippedByOld);

  p2::TDrawing kept;
  kept.Kept.Properties.emplace_back("Stale", TObjectTextValue::Integer(1));
  Read(kOldText, kept, {TUnknownPolicy::Keep, nullptr});
  ASSERT_EQ(kept.Kept.Properties.size(), 2u);
  EXPECT_EQ(kept.Kept.Properties[0].Name, "Weight");
  ASSERT_EQ(kept.Kept.Children.size(), 1u);
  EXPECT_EQ(kept.Kept.Children[0].ClassName, "TSheet");
  ASSERT_EQ(kept.Marks[0].Kept.Properties.size(), 1u);
  EXPECT_EQ(kept.Marks[0].Kept.Properties[0].Name, "Note");
}

// A plain struct owns no child blocks, but read as the block of its own
// text its former class name counts, from text and tree alike.
TEST(EvolutionPlain, TheRenamedClassReadsItsOwnBlockByItsFormerName) {
  const std::string text = Lines({"object Sheet1: TSheet", "  Caption = 'A'", "end"});
  const TObjectTextNode old = ParseObjectText(kOldText);
  const TObjectTextNode& sheet = old.Children.at(0);
  ASSERT_EQ(FormatObjectText(sheet), text);
  p2::TLayer fromText, fromTree;
  Read(text, fromText);
  Read(sheet, fromTree);
  for (const p2::TLayer* layer : {&fromText, &fromTree}) {
    EXPECT_EQ(layer->Caption, "A");
    EXPECT_EQ(Write(*layer, "Sheet1"), Lines({"object Sheet1: TLayer", "  Caption = 'A'", "end"}));
  }
}

// The member that holds what was kept is no entry of the text.
TEST(EvolutionPlain, TheKeptMemberIsNoEntry) {
  std::vector<TReadWarning> warnings;
  p2::TDrawing value;
  Read(Lines({"object Drawing: TDrawing", "  Kept = 1", "end"}), value,
       {TUnknownPolicy::Keep, &warnings});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].Message, "Error reading Drawing.Kept: Property Kept does not exist");
  ASSERT_EQ(value.Kept.Properties.size(), 1u);
  EXPECT_THROW(Read<p2::TDrawing>(Lines({"object Drawing: TDrawing", "  Kept = 1", "end"})),
               rtl::EReadError);
}

}  // namespace

namespace pmap {
struct TBag {
  std::map<std::string, std::int32_t> Counts;
  objecttext::TKeptEntries Kept;
};
OBJECTTEXT_DESCRIBE(TBag, Counts, Kept)
}  // namespace pmap

namespace {

// A map's item has no place to keep in, and passes over.
TEST(EvolutionPlain, AMapItemPassesOverWithoutKeeping) {
  const std::string text = Lines({
      "object TBag",
      "  Counts = <",
      "    item",
      "      Key = 'a'",
      "      Value = 'x'",
      "      Extra = 1",
      "    end>",
      "end",
  });
  for (const bool fromTree : {false, true}) {
    std::vector<TReadWarning> warnings;
    pmap::TBag bag;
    if (fromTree)
      Read(ParseObjectText(text), bag, {TUnknownPolicy::Keep, &warnings});
    else
      Read(text, bag, {TUnknownPolicy::Keep, &warnings});
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].Message,
              "Error reading TBag.Counts: Error reading Counts.Value: Invalid property value");
    EXPECT_EQ(warnings[1].Path, "Counts[0].Extra");
    EXPECT_EQ(bag.Counts.at("a"), 0);
    EXPECT_TRUE(bag.Kept.Properties.empty());
  }
}

// An older program reads the newer text, takes what it can turn into its
// own members out of what was kept, and saves; the newer program reads back
// all it wrote.
TEST(EvolutionPlain, AnOlderProgramMigratesAndSavesWithoutLosingWhatItDoesNotKnow) {
  p1::TDrawing old;
  Read(kNewText, old, {TUnknownPolicy::Keep, nullptr});
  const std::optional<TObjectTextValue> color = TakeKeptEntry(old.Kept, "color");
  ASSERT_TRUE(color);
  old.Colour = rtl::UnicodeToUtf8(color->Str());
  EXPECT_FALSE(TakeKeptEntry(old.Kept, "Color"));
  old.Title = "Edited";
  const std::string saved = Write(old, "Drawing");
  EXPECT_NE(saved.find("Colour = 'red'"), std::string::npos);
  EXPECT_EQ(saved.find("Color ="), std::string::npos);

  v2::Register();
  std::vector<TReadWarning> warnings;
  const auto again = StringToClasses<v2::TDrawing>(saved, {TUnknownPolicy::Fail, &warnings});
  v2::UnRegister();
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(again->Title, "Edited");
  EXPECT_EQ(again->Color, "red");  // through its former name
  EXPECT_EQ(again->Weight, 5);
  EXPECT_EQ(again->Layers, 2);
  EXPECT_EQ(again->Marks.Count(), 2);
  ASSERT_EQ(again->ComponentCount(), 2);
  EXPECT_EQ(dynamic_cast<const v2::TGuide&>(*again->Components(1)).Pos, 3);
}

}  // namespace

namespace {

// A policy walks a tree's child blocks to pass them over: a tree nested
// deeper than a text can be is refused first, as the component reading
// refuses it; under fail the first child fails before its depth matters.
TEST(EvolutionPlain, ATreeTooDeepToPassOverIsRefused) {
  TObjectTextNode root;
  root.ClassName = "TDrawing";
  TObjectTextNode* at = &root;
  for (int i = 0; i < MaxNestingDepth + 1; ++i) {
    at->Children.emplace_back().ClassName = "TDeep";
    at = &at->Children.back();
  }
  p2::TDrawing value;
  try {
    Read(root, value, {TUnknownPolicy::Skip, nullptr});
    ADD_FAILURE() << "no failure";
  } catch (const rtl::EReadError& e) {
    EXPECT_EQ(e.Message(), "Nesting deeper than 1000 levels");
  }
  EXPECT_THROW(Read(root, value), rtl::EClassNotFound);
}

}  // namespace
