// Laying a tree out as text: the scalar values, and an explicit stack over
// object blocks, property lines, lists and collections in place of
// recursion. The writer from objects lays out its values and its kept
// entries through the same functions.
#include "objecttext/formatter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <objecttext/kept.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/writer.h>
#include "objecttext/layout.h"
#include "objecttext/numberform.h"
#include "objecttext/treedepth.h"

namespace objecttext {

namespace {

using detail::TTextBuffer;

// Literals as views: appending one never measures it at run time, whatever
// the compiler inlines.
using namespace std::string_view_literals;

using namespace detail::layout;

// A double or single in the exact form, without its suffix. Out of line, as
// the rarer case, so that the scalar writer stays small where it is inlined
// (inline, ObjectText_FormatTree takes 0.3 % more instructions).
[[gnu::noinline]] void AppendExact(TTextBuffer& out, const TObjectTextValue& v) {
  char* d = out.Room(kMaxNumberLength);
  if (v.Kind() == TValueKind::Single)
    out.Commit(WriteShortestNumber(d, v.SingleValue()));
  else
    out.Commit(WriteShortestNumber(d, v.ExtendedValue().ToDouble()));
}

}  // namespace

void detail::AppendScalar(TTextBuffer& out, const TObjectTextValue& v, int level,
                          std::size_t column) {
  switch (v.Kind()) {
    case TValueKind::Integer:
    case TValueKind::Int64:
      AppendInteger(out, v.Int());
      break;
    case TValueKind::Extended:
      if (v.IsExact())
        AppendExact(out, v);
      else
        AppendNumber(out, v.ExtendedValue());
      break;
    case TValueKind::Single:
      if (v.IsExact())
        AppendExact(out, v);
      else
        AppendNumber(out, static_cast<double>(v.SingleValue()));
      out += 's';
      break;
    case TValueKind::Currency:
      AppendNumber(out, TExtended::FromInteger(v.Int()));
      out += 'c';
      break;
    case TValueKind::Date:
      AppendNumber(out, v.DateValue());
      out += 'd';
      break;
    case TValueKind::String: {
      const TStringUnits units = v.Units();
      if (units.IsNarrow())
        AppendString(out, units.Narrow(), level);
      else
        AppendString(out, units.Wide(), level);
      break;
    }
    case TValueKind::Ident:
      out += v.Name();
      break;
    case TValueKind::False:
      out += "False"sv;
      break;
    case TValueKind::True:
      out += "True"sv;
      break;
    case TValueKind::Nil:
      out += "nil"sv;
      break;
    case TValueKind::Null:
      out += "Null"sv;
      break;
    case TValueKind::Set:
      AppendSet(out, v.Names(), level, column);
      break;
    case TValueKind::Binary:
      AppendBinary(out, v.Bytes(), level);
      break;
    case TValueKind::List:
    case TValueKind::Collection:
      break;
  }
}

[[noreturn]] void detail::FailNesting() {
  throw rtl::EConvertError(rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}));
}

namespace {

using detail::AppendScalar;

// The explicit stack that replaces recursion over nesting levels: one frame
// per open object block, property sequence, list or collection.
enum class TFrameKind { Node, Properties, List, Collection };

struct TFrame {
  TFrameKind Kind;
  int Level;
  const void* Data;       // the node, or the vector of properties, values or items
  std::size_t Index = 0;  // next property, child, value or item
  bool Pending = false;   // a nested value or item of this frame is still open
};

class TFormatter {
 public:
  explicit TFormatter(TTextBuffer& out) : out_(out) {}

  // A block whose header begins a line of level `level`.
  void Run(const TObjectTextNode& root, int level = 0) {
    stack_.push_back({TFrameKind::Node, level, &root});
    Drain();
  }
  // Property lines of level `level`.
  void RunProperties(const std::vector<TObjectTextProperty>& properties, int level) {
    if (properties.empty()) return;
    stack_.push_back({TFrameKind::Properties, level, &properties});
    Drain();
  }

 private:
  void Drain() {
    while (!stack_.empty()) {
      switch (stack_.back().Kind) {
        case TFrameKind::Node:
          StepNode();
          break;
        case TFrameKind::Properties:
          StepProperties();
          break;
        case TFrameKind::List:
          StepList();
          break;
        case TFrameKind::Collection:
          StepCollection();
          break;
      }
    }
  }

  // Writes a value that begins at `column` of a line of level `level`.
  // Returns true when it opened a frame that is still to be written.
  bool BeginValue(const TObjectTextValue& v, int level, std::size_t column) {
    switch (v.Kind()) {
      case TValueKind::List:
        if (v.Values().empty()) {
          out_ += "()"sv;
          break;
        }
        out_ += '(';
        stack_.push_back({TFrameKind::List, level, &v.Values()});
        return true;
      case TValueKind::Collection:
        if (v.Items().empty()) {
          out_ += "<>"sv;
          break;
        }
        out_ += '<';
        stack_.push_back({TFrameKind::Collection, level, &v.Items()});
        return true;
      default:
        AppendScalar(out_, v, level, column);
        break;
    }
    return false;
  }

  void StepNode() {
    TFrame& f = stack_.back();
    const auto& node = *static_cast<const TObjectTextNode*>(f.Data);
    const int level = f.Level;
    if (!f.Pending) {
      f.Pending = true;
      AppendNodeHeader(out_, level, node.Kind, node.ObjectName, node.ClassName, node.ChildPos);
      if (!node.Properties.empty())
        stack_.push_back({TFrameKind::Properties, level + 1, &node.Properties});
      return;
    }
    if (f.Index < node.Children.size()) {
      const TObjectTextNode& child = node.Children[f.Index++];
      stack_.push_back({TFrameKind::Node, level + 1, &child});  // f is stale from here
      return;
    }
    AppendNodeEnd(out_, level);
    stack_.pop_back();
  }

  void StepProperties() {
    TFrame& f = stack_.back();
    const auto& props = *static_cast<const std::vector<TObjectTextProperty>*>(f.Data);
    if (f.Pending) {  // a nested value has just been closed
      AppendPropertyEnd(out_);
      f.Pending = false;
      ++f.Index;
    }
    while (f.Index < props.size()) {
      const TObjectTextProperty& p = props[f.Index];
      AppendPropertyHead(out_, f.Level, p.Name);
      f.Pending = true;
      if (BeginValue(p.Value, f.Level, HeadLength(f.Level, p.Name)))
        return;  // f is stale from here
      AppendPropertyEnd(out_);
      f.Pending = false;
      ++f.Index;
    }
    stack_.pop_back();
  }

  void StepList() {
    TFrame& f = stack_.back();
    const auto& values = *static_cast<const std::vector<TObjectTextValue>*>(f.Data);
    const int level = f.Level;
    while (f.Index < values.size()) {
      const TObjectTextValue& v = values[f.Index++];
      AppendBreak(out_, level + 1);
      if (BeginValue(v, level + 1, Indent(level + 1))) return;  // f is stale from here
    }
    out_ += ')';
    stack_.pop_back();
  }

  void StepCollection() {
    TFrame& f = stack_.back();
    const auto& items = *static_cast<const std::vector<TObjectTextItem>*>(f.Data);
    const int level = f.Level;
    if (f.Pending) {  // the properties of an item have just been written
      AppendItemEnd(out_, level);
      f.Pending = false;
    }
    if (f.Index < items.size()) {
      const TObjectTextItem& item = items[f.Index++];
      f.Pending = true;
      AppendItemHead(out_, level, item.Index);
      if (!item.Properties.empty())
        stack_.push_back({TFrameKind::Properties, level + 2, &item.Properties});
      return;
    }
    out_ += '>';
    stack_.pop_back();
  }

  TTextBuffer& out_;
  std::vector<TFrame> stack_;
};

}  // namespace

void detail::layout::AppendKept(TTextBuffer& out, const TKeptEntries& kept, int level,
                                bool children) {
  TFormatter formatter(out);
  formatter.RunProperties(kept.Properties, level);
  if (children)
    for (const TObjectTextNode& child : kept.Children) formatter.Run(child, level);
}

std::string FormatObjectText(const TObjectTextNode& node) {
  if (detail::NestsDeeper(node, MaxNestingDepth))
    detail::FailNesting();  // before a line is laid out
  std::string out;
  {
    TTextBuffer buffer(out);
    TFormatter(buffer).Run(node);
    buffer.Flush();
  }
  return out;
}

}  // namespace objecttext
