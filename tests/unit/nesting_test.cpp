// Nesting at the limit, in each of its shapes (lists, collections, child
// blocks): every step of the library that walks the levels (parsing, reading
// from the text and from the tree, formatting, writing, destroying) runs on a
// thread with the stack that the library documents, and one level more is
// refused by formatting and writing as parsing refuses it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <objecttext/conversions.h>
#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/rtl/registry.h>
#include <objecttext/writer.h>
#include "support/sanitizers.h"

namespace {

using objecttext::MaxNestingDepth;
using objecttext::TObjectTextNode;
using objecttext::TObjectTextValue;

constexpr bool kSanitized = testsupport::kAddressSanitizer || testsupport::kThreadSanitizer;

#if defined(__OPTIMIZE__)
constexpr bool kOptimized = true;
#else
constexpr bool kOptimized = false;
#endif

// The stack docs/library.md gives for an optimised build; an unoptimised
// build's frames are several times larger, and the sanitizers' larger still.
constexpr std::size_t kDocumentedStack = 256 * 1024;
constexpr std::size_t kStack = kSanitized   ? 16 * kDocumentedStack
                               : kOptimized ? kDocumentedStack
                                            : 4 * kDocumentedStack;

// Runs fn to its end on a thread of kStack bytes of stack; a failure escaping
// it fails the test, and a stack too small ends the program.
void OnDocumentedStack(const std::function<void()>& fn) {
  struct TCall {
    const std::function<void()>* Fn;
    std::string Escaped;
  } call{&fn, {}};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kStack), 0);
  auto entry = [](void* arg) -> void* {
    auto& c = *static_cast<TCall*>(arg);
    try {
      (*c.Fn)();
    } catch (const std::exception& e) {
      c.Escaped = e.what();
    }
    return nullptr;
  };
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, entry, &call), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(call.Escaped, "");
}

// A component whose collection's items have a collection of their own kind,
// so that a text's collections nest as objects to any depth.
class TNestItem : public rtl::TCollectionItem {
  OBJECTTEXT_CLASS(TNestItem, rtl::TCollectionItem)

 public:
  explicit TNestItem(rtl::TCollection* collection)
      : TCollectionItem(collection), Q(TNestItem::StaticClass()) {}
  rtl::TCollection Q;
  static auto Published() { return rtl::Properties(rtl::Prop<&TNestItem::Q>("Q")); }
};

class TNestRoot : public rtl::TComponent {
  OBJECTTEXT_CLASS(TNestRoot, rtl::TComponent)

 public:
  explicit TNestRoot(rtl::TComponent* owner) : TComponent(owner), P(TNestItem::StaticClass()) {}
  rtl::TCollection P;
  static auto Published() { return rtl::Properties(rtl::Prop<&TNestRoot::P>("P")); }
};

std::string Repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// The three shapes at a depth, one level opened a line, and how a tree of each gets one level more
// at its top.
struct TShape {
  const char* Name;
  std::string (*Text)(int depth);
  void (*Deepen)(TObjectTextNode& root);
  bool MakesObjects = false;  // reading makes an object for every level
};

const TShape kShapes[] = {
    {"lists",
     [](int depth) {
       return "object TNestRoot\r\n  P = " + Repeat("(\r\n", depth) + Repeat(")", depth) +
              "\r\nend\r\n";
     },
     [](TObjectTextNode& root) {
       std::vector<TObjectTextValue> outer;
       outer.push_back(std::move(root.Properties.at(0).Value));
       root.Properties[0].Value = TObjectTextValue::List(std::move(outer));
     }},
    {"collections",
     [](int depth) {
       return "object TNestRoot\r\n  P = <" + Repeat("\r\nitem Q = <", depth - 1) + ">" +
              Repeat(" end>\r\n", depth - 1) + "\r\nend\r\n";
     },
     [](TObjectTextNode& root) {
       std::vector<objecttext::TObjectTextItem> items(1);
       items[0].Properties.push_back({"Q", std::move(root.Properties.at(0).Value)});
       root.Properties[0].Value = TObjectTextValue::Collection(std::move(items));
     },
     true},
    {"child blocks",
     [](int depth) {
       return "object TNestRoot\r\n" + Repeat("object TNestRoot\r\n", depth) +
              Repeat("end\r\n", depth + 1);
     },
     [](TObjectTextNode& root) {
       TObjectTextNode top;
       top.ClassName = "TNestRoot";
       top.Children.push_back(std::move(root));
       root = std::move(top);
     }},
};

// What reading gives: the text of what it made, or its failure.
template <class Read>
std::string Outcome(Read read) {
  try {
    std::unique_ptr<rtl::TComponent> made = read();
    return "read: " + objecttext::ClassesToString(*made);
  } catch (const rtl::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
}

class Nesting : public testing::Test {
 protected:
  void SetUp() override { rtl::RegisterClass<TNestRoot>(); }
  void TearDown() override { rtl::UnRegisterClass<TNestRoot>(); }
};

TEST_F(Nesting, TheLimitInEveryShapeFitsTheDocumentedStack) {
  for (const TShape& shape : kShapes) {
    SCOPED_TRACE(shape.Name);
    const std::string text = shape.Text(MaxNestingDepth);
    std::string formatted, reformatted, fromText, fromTree;
    OnDocumentedStack([&] {
      std::optional<TObjectTextNode> tree = objecttext::ParseObjectText(text);
      formatted = objecttext::FormatObjectText(*tree);
      fromText = Outcome([&] { return objecttext::StringToClasses(text); });
      fromTree = Outcome([&] { return objecttext::ReadObjectTextNode(*tree); });
      tree.reset();
      reformatted = objecttext::FormatObjectText(objecttext::ParseObjectText(formatted));
    });
    EXPECT_TRUE(reformatted == formatted) << "the formatted text is another tree";
    EXPECT_EQ(fromText.substr(0, 200), fromTree.substr(0, 200));
    EXPECT_TRUE(fromText == fromTree);
    // Collections nest as objects, which write as their tree formats.
    if (shape.MakesObjects) {
      EXPECT_TRUE(fromText == "read: " + formatted);
    }
  }
}

TEST_F(Nesting, OneLevelMoreIsRefusedByFormattingAndWriting) {
  const std::string tooDeep =
      rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}});
  for (const TShape& shape : kShapes) {
    SCOPED_TRACE(shape.Name);
    TObjectTextNode tree = objecttext::ParseObjectText(shape.Text(MaxNestingDepth));
    shape.Deepen(tree);
    try {
      objecttext::FormatObjectText(tree);
      ADD_FAILURE() << "formatted";
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), tooDeep);
    }
    EXPECT_THROW(objecttext::ParseObjectText(shape.Text(MaxNestingDepth + 1)), rtl::EParserError);
  }

  // Objects nested one level more than a text can hold, and an empty
  // collection at that level, as the empty list above.
  auto root = objecttext::StringToClasses(kShapes[1].Text(MaxNestingDepth));
  rtl::TCollection* deepest = &dynamic_cast<TNestRoot&>(*root).P;
  for (int depth = 1; depth < MaxNestingDepth; ++depth)
    deepest = &static_cast<TNestItem*>(deepest->Items(0))->Q;
  deepest->Add();
  for (int way = 0; way < 2; ++way) {
    try {
      if (way == 0)
        objecttext::WriteObjectText(*root);
      else
        objecttext::FormatObjectText(objecttext::BuildObjectTextNode(*root));
      ADD_FAILURE() << "written, way " << way;
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.Message(), tooDeep) << way;
    }
  }
}

}  // namespace
