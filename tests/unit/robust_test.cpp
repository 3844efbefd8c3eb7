// Reading against users' code that throws or reads again, trees nested
// deeper than any text may be, and texts longer than an int counts lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/rtl/registry.h>
#include <objecttext/writer.h>
#include "support/lines.h"
#include "support/piece_source.h"

using namespace objecttext;
using testsupport::Lines;

namespace {

// Where the classes below throw, one place at a time.
// An item's destructor is no place: it cannot throw, since the base's is
// noexcept and an override may not loosen that.
enum class TThrowAt { Nowhere, Constructor, Setter, SetterOther, Loaded, Update, AnyUpdate };
TThrowAt throwAt = TThrowAt::Nowhere;
int stepsMade = 0;

class TStep : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TStep, rtl::TCollectionItem)

 public:
  explicit TStep(rtl::TCollection* collection) : TCollectionItem(collection) {
    if (throwAt == TThrowAt::Constructor && ++stepsMade == 2)
      throw rtl::EReadError("no second step");
  }

  static auto Published() { return rtl::Properties(rtl::Prop<&TStep::A, &TStep::SetA>("A")); }
  std::int32_t A() const { return a_; }
  void SetA(std::int32_t a) {
    if (throwAt == TThrowAt::Setter) throw rtl::EReadError("bad A");
    if (throwAt == TThrowAt::SetterOther) throw std::runtime_error("bad A");
    a_ = a;
  }

 private:
  std::int32_t a_ = 0;
};

class TStepList : public rtl::TCollection {
  OBJECTTEXT_CLASS(TStepList, rtl::TCollection)

 public:
  TStepList() : TCollection(TStep::StaticClass()) {}

 protected:
  void Update(rtl::TCollectionItem* item) override {
    if (throwAt == TThrowAt::Update && !item && Count() == 2) throw rtl::EReadError("no update");
    if (throwAt == TThrowAt::AnyUpdate) throw rtl::EReadError("no update");
  }
};

// A plan starts with one step, which any collection value clears.
class TPlan : public rtl::TComponent {
  OBJECTTEXT_CLASS(TPlan, rtl::TComponent)

 public:
  explicit TPlan(rtl::TComponent* owner) : TComponent(owner) { Steps.Add(); }
  void Loaded() override {
    TComponent::Loaded();
    if (throwAt == TThrowAt::Loaded) throw rtl::EReadError("not loaded");
  }
  static auto Published() { return rtl::Properties(rtl::Prop<&TPlan::Steps>("Steps")); }
  TStepList Steps;
};

// A component whose Loaded reads and writes another text, as users' code may.
class TReentrant : public rtl::TComponent {
  OBJECTTEXT_CLASS(TReentrant, rtl::TComponent)

 public:
  using Inherited::Inherited;
  void Loaded() override {
    TComponent::Loaded();
    auto other = StringToClasses(Lines({"object Inner: TComponent", "  Tag = 7", "end"}));
    Echo = ClassesToString(*other);
  }
  std::string Echo;
};

class Robust : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rtl::RegisterClass<TPlan>();
    rtl::RegisterClass<TReentrant>();
  }
  static void TearDownTestSuite() {
    rtl::UnRegisterClass<TPlan>();
    rtl::UnRegisterClass<TReentrant>();
  }
  void TearDown() override { throwAt = TThrowAt::Nowhere; }
};

// What a call came out with, all that a caller can see of it.
struct TOutcome {
  std::string Kind = {};
  std::string Message = {};
  bool Placed = false;
  std::string Path = {};
  std::string Cause = {};
  std::int64_t Line = 0;
};

TOutcome OutcomeOf(const std::function<void()>& call) {
  try {
    call();
    return {"none", ""};
  } catch (const rtl::Exception& e) {
    TOutcome out{std::string(e.ClassName()), e.Message()};
    if (e.Place()) {
      out.Placed = true;
      out.Path = e.Place()->Path;
      out.Cause = e.Place()->Cause;
      out.Line = e.Place()->Line;
    }
    return out;
  } catch (const std::exception& e) {
    return {"std::exception", e.what()};
  }
}

void ExpectSame(const TOutcome& tree, const TOutcome& text, std::int64_t textLine) {
  EXPECT_EQ(text.Kind, tree.Kind);
  EXPECT_EQ(text.Message, tree.Message);
  EXPECT_EQ(text.Placed, tree.Placed);
  EXPECT_EQ(text.Path, tree.Path);
  EXPECT_EQ(text.Cause, tree.Cause);
  EXPECT_EQ(tree.Line, 0);
  EXPECT_EQ(text.Line, textLine);
}

// Every throw from users' code comes out of the text and of its tree alike:
// the same kind, message and path, the text's failure on its token's line.
TEST_F(Robust, UsersThrowsComeOutTheSameFromTextAndTree) {
  const std::string text = Lines({"object P: TPlan", "  Steps = <", "    item", "      A = 1",
                                  "    end", "    item", "      A = 2", "    end>", "end"});
  struct TCase {
    TThrowAt At;
    TOutcome Expected;
    std::int64_t TextLine;
  };
  const TCase cases[] = {
      {TThrowAt::Constructor,
       {"EReadError", "Error reading P.Steps: no second step", true, "Steps", "no second step"},
       2},
      {TThrowAt::Setter,
       {"EReadError", "Error reading P.Steps: Error reading TStep.A: bad A", true, "Steps[0].A",
        "bad A"},
       4},
      {TThrowAt::SetterOther, {"std::exception", "bad A"}, 0},
      {TThrowAt::Loaded, {"EReadError", "not loaded"}, 0},
      {TThrowAt::Update,
       {"EReadError", "Error reading P.Steps: no update", true, "Steps", "no update"},
       2},
  };
  const TObjectTextNode tree = ParseObjectText(text);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected.Message);
    auto run = [&](const std::function<void()>& read) {
      throwAt = c.At;
      stepsMade = 0;
      TOutcome outcome = OutcomeOf(read);
      throwAt = TThrowAt::Nowhere;
      return outcome;
    };
    const TOutcome kept = run([&] { ReadObjectTextNode(tree); });
    EXPECT_EQ(kept.Kind, c.Expected.Kind);
    EXPECT_EQ(kept.Message, c.Expected.Message);
    EXPECT_EQ(kept.Path, c.Expected.Path);
    EXPECT_EQ(kept.Cause, c.Expected.Cause);
    ExpectSame(kept, run([&] { ReadObjectTextNode(TObjectTextNode(tree)); }), 0);
    ExpectSame(kept, run([&] { ReadObjectText(text); }), c.TextLine);
    ExpectSame(kept, run([&] {
                 testsupport::TPieceSource source(text, {7});
                 ReadObjectText(source);
               }),
               c.TextLine);
    // And the library goes on as before.
    auto plan = ReadObjectText(text);
    EXPECT_EQ(static_cast<TPlan&>(*plan).Steps.Count(), 2);
    EXPECT_EQ(static_cast<TPlan&>(*plan).Steps.UpdateCount(), 0);
  }
}

// An item constructor's throw under every policy: a policy that may pass
// parts over has a tree's collections handed over item by item, as the text
// gives them, and the throw is no part it passes over; each reading reports
// it as the collection entry's failure, the same from text and tree.
TEST_F(Robust, AnItemConstructorsThrowIsOneFailureUnderEveryPolicy) {
  const std::string text = Lines({"object P: TPlan", "  Steps = <", "    item", "      A = 1",
                                  "    end", "    item", "      A = 2", "    end>", "end"});
  const TObjectTextNode tree = ParseObjectText(text);
  for (const TUnknownPolicy policy :
       {TUnknownPolicy::Fail, TUnknownPolicy::Skip, TUnknownPolicy::Keep}) {
    SCOPED_TRACE(static_cast<int>(policy));
    std::vector<TReadWarning> warnings;
    TReadOptions options;
    options.Unknown = policy;
    options.Warnings = &warnings;
    auto run = [&](const std::function<void()>& read) {
      throwAt = TThrowAt::Constructor;
      stepsMade = 0;
      TOutcome outcome = OutcomeOf(read);
      throwAt = TThrowAt::Nowhere;
      return outcome;
    };
    const TOutcome kept = run([&] { ReadObjectTextNode(tree, options); });
    EXPECT_EQ(kept.Kind, "EReadError");
    EXPECT_EQ(kept.Message, "Error reading P.Steps: no second step");
    EXPECT_EQ(kept.Path, "Steps");
    ExpectSame(kept, run([&] { ReadObjectTextNode(TObjectTextNode(tree), options); }), 0);
    ExpectSame(kept, run([&] { ReadObjectText(text, options); }), 2);
    EXPECT_TRUE(warnings.empty());
  }
}

// An item's destructor tells its collection, whose Update may throw: that
// cannot pass through the destructor, and must not end the program.
TEST_F(Robust, AnItemGoesWhateverUpdateThrows) {
  TPlan plan(nullptr);
  plan.Steps.Add();
  throwAt = TThrowAt::AnyUpdate;
  delete plan.Steps.Items(0);
  throwAt = TThrowAt::Nowhere;
  EXPECT_EQ(plan.Steps.Count(), 1);
}

// Loaded may read and write other texts on the same thread; a lock held
// across it that does not let the same thread in again would never let go.
TEST_F(Robust, LoadedMayReadAnotherText) {
  auto done = std::make_shared<std::promise<std::string>>();
  std::future<std::string> echo = done->get_future();
  // Detached: a reading that never ends must fail the test, not hang it.
  std::thread([done] {
    try {
      auto read = StringToClasses(Lines({"object Outer: TReentrant", "end"}));
      TObjectTextNode tree = ParseObjectText(Lines({"object Outer: TReentrant", "end"}));
      auto fromTree = ReadObjectTextNode(tree);
      done->set_value(static_cast<TReentrant&>(*read).Echo + "|" +
                      static_cast<TReentrant&>(*fromTree).Echo);
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  }).detach();
  ASSERT_EQ(echo.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "a reading inside Loaded never ended";
  const std::string inner = Lines({"object Inner: TComponent", "  Tag = 7", "end"});
  EXPECT_EQ(echo.get(), inner + "|" + inner);
}

// ---- trees deeper than the stack allows, as code builds them ----

constexpr int kVeryDeep = 1'000'000;

TObjectTextValue NestedLists(int depth) {
  TObjectTextValue value = TObjectTextValue::Integer(1);
  for (int i = 0; i < depth; ++i) {
    std::vector<TObjectTextValue> one;
    one.push_back(std::move(value));
    value = TObjectTextValue::List(std::move(one));
  }
  return value;
}

TObjectTextValue NestedCollections(int depth) {
  TObjectTextValue value = TObjectTextValue::Integer(1);
  for (int i = 0; i < depth; ++i) {
    std::vector<TObjectTextItem> one(1);
    one[0].Properties.emplace_back("Tag", std::move(value));
    value = TObjectTextValue::Collection(std::move(one));
  }
  return value;
}

// A TComponent block with depth levels below it, the deepest of the given shape.
enum class TShape { Blocks, Lists, Collections };
TObjectTextNode Nested(TShape shape, int depth) {
  TObjectTextNode root;
  root.ClassName = "TComponent";
  if (shape == TShape::Lists) root.Properties.emplace_back("Tag", NestedLists(depth));
  if (shape == TShape::Collections) root.Properties.emplace_back("Tag", NestedCollections(depth));
  if (shape != TShape::Blocks) return root;
  TObjectTextNode* node = &root;
  for (int i = 0; i < depth; ++i) {
    node = &node->Children.emplace_back();
    node->ClassName = "TComponent";
    node->ObjectName = "C" + std::to_string(i);
  }
  return root;
}

TEST(DeepTrees, AreFreedWithoutRecursion) {
  for (TShape shape : {TShape::Blocks, TShape::Lists, TShape::Collections}) {
    TObjectTextNode tree = Nested(shape, kVeryDeep);
    TObjectTextNode moved = std::move(tree);
  }  // freed here, each of the three
  // Values nested inside one another in every way, a block's children with them.
  TObjectTextNode mixed = Nested(TShape::Blocks, 3);
  TObjectTextValue value = NestedLists(1000);
  for (int i = 0; i < 300; ++i) {
    std::vector<TObjectTextItem> items(2);
    items[0].Properties.emplace_back("A", NestedLists(3));
    items[1].Properties.emplace_back("B", std::move(value));
    items[1].Properties.emplace_back("C", NestedCollections(2));
    std::vector<TObjectTextValue> list;
    list.push_back(TObjectTextValue::Collection(std::move(items)));
    list.push_back(NestedLists(2));
    value = TObjectTextValue::List(std::move(list));
  }
  mixed.Children.front().Properties.emplace_back("Tag", std::move(value));
}

// A tree nested beyond the limit is refused before anything of it is read,
// just where the parser refuses its text: reading it would recurse as deep.
TEST(DeepTrees, ReadingRefusesWhatParsingRefuses) {
  const std::string tooDeep =
      rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}});
  for (TShape shape : {TShape::Blocks, TShape::Lists, TShape::Collections}) {
    for (int depth : {MaxNestingDepth, MaxNestingDepth + 1, kVeryDeep}) {
      SCOPED_TRACE(testing::Message()
                   << "shape " << static_cast<int>(shape) << ", depth " << depth);
      TObjectTextNode tree = Nested(shape, depth);
      const bool refused = depth > MaxNestingDepth;
      if (depth < kVeryDeep) {
        // Formatting refuses such a tree itself, since parsing would refuse its text.
        const TOutcome parsed = OutcomeOf([&] { ParseObjectText(FormatObjectText(tree)); });
        EXPECT_EQ(parsed.Kind, refused ? "EConvertError" : "none") << parsed.Message;
        if (refused) {
          EXPECT_EQ(parsed.Message, tooDeep);
        }
      }
      const TOutcome kept = OutcomeOf([&] { ReadObjectTextNode(tree); });
      const TOutcome taken = OutcomeOf([&] { ReadObjectTextNode(std::move(tree)); });
      for (const TOutcome& read : {kept, taken}) {
        if (refused) {
          EXPECT_EQ(read.Kind, "EReadError");
          EXPECT_EQ(read.Message, tooDeep);
          EXPECT_FALSE(read.Placed);
        } else {
          EXPECT_NE(read.Message, tooDeep);
        }
      }
    }
  }
}

// ---- line numbers past an int ----

// A text of count line feeds, then a word that is no block: made as it is
// read, in the parser's own block size.
class TLineFeeds final : public TTextSource {
 public:
  explicit TLineFeeds(std::int64_t count) : left_(count) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (left_ == 0) {
      if (ended_) return 0;
      ended_ = true;
      buffer[0] = 'x';
      return 1;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left_, size));
    std::memset(buffer, '\n', n);
    left_ -= static_cast<std::int64_t>(n);
    return n;
  }

 private:
  std::int64_t left_;
  bool ended_ = false;
};

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif

TEST(LongTexts, LinesPastAnIntAreCountedRight) {
  // Two gigabytes of line feeds take a second or two optimised, far longer
  // in a debug or sanitizer build.
  if (!kOptimised) GTEST_SKIP() << "optimised builds only";
  const std::int64_t feeds = (std::int64_t{1} << 31) + 10;
  TLineFeeds source(feeds);
  try {
    ParseObjectText(source);
    ADD_FAILURE() << "parsed";
  } catch (const rtl::EParserError& e) {
    EXPECT_EQ(e.Message(), rtl::Format(rtl::msg::ParseError,
                                       {rtl::Format(rtl::msg::Expected, {"OBJECT"}), feeds + 1}));
    ASSERT_TRUE(e.Place());
    EXPECT_EQ(e.Place()->Line, feeds + 1);
    EXPECT_EQ(e.Place()->Column, 1);
  }
}

}  // namespace
