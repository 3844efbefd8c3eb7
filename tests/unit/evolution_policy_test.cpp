// Texts of an old and a new declaration of the same classes, each read by
// the other program under each policy for what it does not know: values,
// warnings with their places, and what a kept reading writes back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/kept.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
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
    std::vector<TReadWarning> warnings;
    const TReadOptions options{row.Policy, &warnings};
    if (row.Policy == TUnknownPolicy::Fail) {
      // The first of what the other policies pass over, exactly as it failed before.
      const TWarned& first = row.Warnings->front();
      try {
        way.Read(*row.Text, options);
        ADD_FAILURE() << "no failure";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), first.Message);
        ASSERT_TRUE(e.Place());
        EXPECT_EQ(e.Place()->Line, way.FromTree ? 0 : first.Line);
        EXPECT_EQ(e.Place()->Column, way.FromTree ? 0 : first.Column);
        EXPECT_EQ(e.Place()->Path, first.Path);
      }
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    std::unique_ptr<rtl::TComponent> read = way.Read(*row.Text, options);
    ASSERT_NE(read, nullptr);
    ExpectValues(*read, row.NewProgram);
    ASSERT_EQ(warnings.size(), row.Warnings->size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      const TWarned& want = (*row.Warnings)[i];
      EXPECT_EQ(warnings[i].Message, want.Message);
      EXPECT_EQ(warnings[i].Line, way.FromTree ? 0 : want.Line);
      EXPECT_EQ(warnings[i].Column, way.FromTree ? 0 : want.Column);
      EXPECT_EQ(warnings[i].Path, want.Path);
    }
    EXPECT_EQ(ClassesToString(*read), *row.Written);
    // The tree the writer builds holds the same.
    EXPECT_EQ(FormatObjectText(BuildObjectTextNode(*read)), *row.Written);
    EXPECT_EQ(KeptEntriesOf(*read) != nullptr, row.Policy == TUnknownPolicy::Keep);
  }
}

INSTANTIATE_TEST_SUITE_P(OldAndNew, EvolutionPolicy, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<TRow>& info) {
                           std::string name;
                           for (const char* c = info.param.What; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// Collections passed over whole, nested, and what follows them read on: a
// collection entry of an unknown property inside a known item, one of the
// wrong kind, and one that holds collections.
TEST(EvolutionCapture, CollectionsPassedOverEndWhereTheyEnd) {
  const std::string text = Lines({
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
      "end",
  });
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
