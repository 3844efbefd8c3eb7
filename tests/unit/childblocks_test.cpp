/*
 * Reads short object texts through StringToClasses and checks what becomes of the blocks nested in
 * them: who owns the components, which names clash, when loading ends and what is freed after a
 * failure. The probe class must be registered before a text can name it, which the fixture does
 * once for the suite. Probes report into a static log and a static live counter, so both outlast
 * the objects they describe. The log is emptied before each test, and the counter has to be back
 * at zero after it.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/registry.h>
#include "support/lines.h"
#include "support/listing.h"
#include "trackdata/UTTrackData.h"

using namespace objecttext;
using rtl::TComponent;
using testsupport::Lines;
using testsupport::ListingLines;

namespace {

// A component class of the tests' own that reports what happens to its
// instances: the end of loading, the marks seen by an entry, and its freeing
// together with the kind of its owner at that moment (an owner that is being
// destroyed already reports itself as a bare TComponent).
class TProbe : public TComponent {
  OBJECTTEXT_CLASS(TProbe, TComponent)

 public:
  explicit TProbe(TComponent* owner) : TComponent(owner) { ++live; }
  // The entry is written in this destructor's body, before the TComponent part is torn down, so
  // Name and Owner can still be asked. A probe without an owner logs "-" in place of the class
  // name.
  ~TProbe() override {
    log.push_back("free " + Name() + " " + (Owner() ? Owner()->ClassName() : "-"));
    --live;
  }
  void Loaded() override {
    log.push_back("loaded " + Name());
    TComponent::Loaded();
  }

  // Both properties read as 0 through Zero, and their setters store nothing. A line such as "Marks
  // = 0" still calls its setter, so the log shows the moment at which the reader applied it.
  static auto Published() {
    return rtl::Properties(rtl::Prop<&TProbe::Zero, &TProbe::SetMarks>("Marks"),
                           rtl::Prop<&TProbe::Zero, &TProbe::SetBoom>("Boom"));
  }
  std::int32_t Zero() const { return 0; }
  void SetMarks(std::int32_t) {
    // A "-" stands in for a state that is off, so an entry keeps its four words and can be
    // compared as a whole string.
    log.push_back("marks " + Name() + " " + (IsLoading() ? "loading" : "-") + " " +
                  (IsReading() ? "reading" : "-"));
  }
  // std::bad_alloc stands outside the rtl::Exception family, which lets a test tell wrapped
  // failures from those passed on.
  void SetBoom(std::int32_t) { throw std::bad_alloc(); }

  static inline std::vector<std::string> log;
  static inline int live = 0;
};

class ChildBlocks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rtl::RegisterClass<TProbe>(); }
  // Taking the class back keeps later suites in the same program from finding TProbe by name.
  static void TearDownTestSuite() { rtl::UnRegisterClass(TProbe::StaticClass()); }
  // Entries can be left from an earlier test or from the object that registration makes to check
  // the class.
  void SetUp() override { TProbe::log.clear(); }
  // Runs after the test body has ended, so roots held in its local variables are already gone and
  // have to have taken their probes with them.
  void TearDown() override { EXPECT_EQ(TProbe::live, 0); }
};

// The kind is compared with the class name that the caught exception reports, and the message must
// match to the letter.
struct FailureCase {
  std::string text;
  std::string_view kind;
  std::string message;
};

TEST_F(ChildBlocks, FailuresCarryTheirKindAndExactMessage) {
  // A clash in a block's opening line surfaces as a bare EComponentError, but the same clash
  // through a Name property is wrapped as an EReadError with the path Y.Name. Paths use the
  // component's own spelling, so "inherited x" reports X.Foo, and a component without a name is
  // shown by its class, as in TComponent.Left.
  const FailureCase cases[] = {
      {Lines({"object TTrackData", "  object X: TComponent", "  end", "  object x: TComponent",
              "  end", "end"}),
       "EComponentError", "A component named x already exists"},
      // Names are unique among everything the root owns, whatever the depth.
      {Lines({"object TTrackData", "  object A: TProbe", "    object B: TProbe", "    end", "  end",
              "  object b: TProbe", "  end", "end"}),
       "EComponentError", "A component named b already exists"},
      {Lines({"object TTrackData", "  object X: TComponent", "  end", "  object Y: TProbe",
              "    Name = 'x'", "  end", "end"}),
       "EReadError", "Error reading Y.Name: A component named x already exists"},
      {Lines({"object TTrackData", "  object TTrack", "  end", "end"}), "EClassNotFound",
       "Class TTrack not found"},
      {Lines({"object TTrackData", "  inline I: tpointinfo", "  end", "end"}), "EClassNotFound",
       "Class tpointinfo not found"},
      {Lines({"object TTrackData", "  inherited X: TComponent", "  end", "end"}), "EReadError",
       "Ancestor for 'X' not found"},
      // The class of an inherited block is still looked up, first.
      {Lines({"object TTrackData", "  object X: TComponent", "  end", "  inherited X: TNoSuch",
              "  end", "end"}),
       "EClassNotFound", "Class TNoSuch not found"},
      // Inside an inline block the lookup is among what the inline component
      // owns, which is never anything.
      {Lines({"object TTrackData", "  object X: TComponent", "  end", "  inline I: TComponent",
              "    inherited X: TComponent", "    end", "  end", "end"}),
       "EReadError", "Ancestor for 'X' not found"},
      {Lines({"object TTrackData", "  inline I: TComponent", "    object J: TComponent",
              "      inherited J: TComponent", "      end", "    end", "  end", "end"}),
       "EReadError", "Ancestor for 'J' not found"},
      {Lines({"object TTrackData", "  object C1: TComponent", "    Foo = 1", "  end", "end"}),
       "EReadError", "Error reading C1.Foo: Property Foo does not exist"},
      {Lines({"object TTrackData", "  object TComponent", "    Left = 'x'", "  end", "end"}),
       "EReadError", "Error reading TComponent.Left: Invalid property value"},
      {Lines({"object TTrackData", "  object X: TComponent", "  end", "  inherited x: TComponent",
              "    Foo = 1", "  end", "end"}),
       "EReadError", "Error reading X.Foo: Property Foo does not exist"},
  };
  for (const FailureCase& c : cases) {
    try {
      auto made = StringToClasses(c.text);
      ADD_FAILURE() << "read without failure:\n" << c.text;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.ClassName(), c.kind) << c.text;
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
    // Checked for every case, so a leaked probe is pinned to its own text and not just noticed at
    // the end of the test.
    EXPECT_EQ(TProbe::live, 0) << c.text;
  }
}

TEST_F(ChildBlocks, EveryChildIsOwnedByTheRoot) {
  // Names may repeat in two ways here: two children have no name at all, and one child is called R
  // like the root, which is not among the components it owns.
  auto root = StringToClasses(
      Lines({"object R: TTrackData", "  object A: TComponent", "    inline B: TComponent",
             "      object C: TComponent", "        Tag = 3", "        Left = 4", "      end",
             "    end", "  end", "  object TComponent", "  end", "  object TComponent", "  end",
             "  object R: TComponent", "  end", "end"}));
  // The six are A, B, C, the two nameless ones and R, counted together although B and C are
  // nested.
  ASSERT_EQ(root->ComponentCount(), 6);
  std::vector<std::string> names;
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* child = root->Components(i);
    EXPECT_EQ(child->Owner(), root.get());
    // A and B have blocks inside them but own nothing, because nesting in the text does not decide
    // ownership.
    EXPECT_EQ(child->ComponentCount(), 0);
    EXPECT_FALSE(child->IsLoading());
    names.push_back(child->Name());
  }
  // Created in text order: a block's component exists before its children.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "", "", "R"}));
  // Lookup by name ignores case, so "c" finds C.
  TComponent* c = root->FindComponent("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Tag(), 3);
  EXPECT_EQ(c->DesignLeft(), 4);
}

TEST_F(ChildBlocks, InheritedBlockAppliesToTheEarlierComponent) {
  // The inherited block names TTrackData as its class, yet X stays the TComponent it was created
  // as. Its Tag goes from 1 to 5, and Y, nested in that block, joins the root's components.
  auto root = StringToClasses(Lines({"object TTrackData", "  object X: TComponent", "    Tag = 1",
                                     "  end", "  inherited x: TTrackData [2]", "    Tag = 5",
                                     "    object Y: TComponent", "    end", "  end", "end"}));
  ASSERT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(root->Components(0)->Name(), "X");
  EXPECT_EQ(root->Components(0)->ClassName(), "TComponent");
  EXPECT_EQ(root->Components(0)->Tag(), 5);
  EXPECT_EQ(root->Components(1)->Name(), "Y");
}

TEST_F(ChildBlocks, ChildrenDoNotShowInListingOrText) {
  // Stops before the closing "end", so the two texts share this head and differ just in the Extra
  // block.
  const std::string entries = Lines({"object TTrackData", "  Creator = 'c'", "  TrackList = <",
                                     "    item", "      TrackName = 't'", "    end>"});
  auto plain = StringToClasses(entries + "end\r\n");
  auto withChild = StringToClasses(entries + Lines({"  object Extra: TComponent", "  end", "end"}));
  // Makes sure the child really was read; otherwise the comparisons below would hold without
  // proving anything.
  ASSERT_EQ(withChild->ComponentCount(), 1);
  EXPECT_EQ(ListingLines(static_cast<trackdata::TTrackData&>(*withChild)),
            ListingLines(static_cast<trackdata::TTrackData&>(*plain)));
  EXPECT_EQ(ClassesToString(*withChild), ClassesToString(*plain));
}

TEST_F(ChildBlocks, LoadingEndsForEveryCreatedComponentOnceRootFirst) {
  auto root = StringToClasses(
      Lines({"object R: TProbe", "  Marks = 0", "  object A: TProbe", "    Marks = 0", "  end",
             "  object B: TProbe", "    object C: TProbe", "    end", "    inherited A: TProbe",
             "      Marks = 0", "    end", "  end", "end"}));
  // No component is told it is loaded until the last property has been set. After the root, the
  // children follow in the order their blocks end, so C comes before B, which encloses it. A's
  // second block adds a marks entry but no second "loaded A".
  EXPECT_EQ(TProbe::log,
            (std::vector<std::string>{"marks R loading reading", "marks A loading reading",
                                      "marks A loading reading", "loaded R", "loaded A", "loaded C",
                                      "loaded B"}));
  root.reset();
  EXPECT_EQ(TProbe::live, 0);
}

TEST_F(ChildBlocks, FailingChildIsFreedAtOnce) {
  // The owner's class in each entry dates the freeing: TTrackData means the root was still whole,
  // TComponent that it was already being destroyed. In the last case A fails because of the
  // unknown class inside it and goes at once, while B, owned by the root, outlives the block it
  // was nested in.
  struct {
    std::string text;
    std::vector<std::string> log;
  } cases[] = {
      // B goes while the root is still a track data set; A only with the root.
      {Lines({"object TTrackData", "  object A: TProbe", "  end", "  object B: TProbe",
              "    Foo = 1", "  end", "end"}),
       {"free B TTrackData", "free A TComponent"}},
      // A component that an inherited block found is not the block's to free.
      {Lines({"object TTrackData", "  object A: TProbe", "  end", "  inherited A: TProbe",
              "    Foo = 1", "  end", "end"}),
       {"free A TComponent"}},
      {Lines({"object TTrackData", "  object A: TProbe", "    object B: TProbe", "    end",
              "    object TNoSuch", "    end", "  end", "end"}),
       {"free A TTrackData", "free B TComponent"}},
  };
  for (const auto& c : cases) {
    TProbe::log.clear();
    EXPECT_THROW(StringToClasses(c.text), rtl::Exception) << c.text;
    EXPECT_EQ(TProbe::log, c.log) << c.text;
    EXPECT_EQ(TProbe::live, 0) << c.text;
  }
}

TEST_F(ChildBlocks, FailuresOutsideTheSystemPassUnwrapped) {
  // The throwing setter is reached once on the root itself and once on a child, since both paths
  // have to let the exception through.
  for (const std::string& text : {
           Lines({"object TProbe", "  Boom = 1", "end"}),
           Lines({"object TTrackData", "  object A: TProbe", "    Boom = 1", "  end", "end"}),
       }) {
    EXPECT_THROW(StringToClasses(text), std::bad_alloc) << text;
    EXPECT_EQ(TProbe::live, 0) << text;
  }
}

}  // namespace
