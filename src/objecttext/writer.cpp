// Writing: the one selection walk (what is written of an object, in what
// order) and its two outputs, the tree and the text in the layout of
// layout.h through its run buffer. Longer than the library's other files because the walk and the
// outputs it drives are read together; split, each half would need the
// other's internals.
#include <objecttext/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <objecttext/kept.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include "objecttext/layout.h"
#include "objecttext/lexer.h"
#include "objecttext/numberform.h"
#include "objecttext/propertyvalues.h"
#include "objecttext/scan.h"
#include "objecttext/textbuffer.h"
#include "objecttext/treedepth.h"
#include "rtl/attachments.h"

namespace objecttext {

namespace {

using detail::TTextBuffer;

// Literals as views: appending one never measures it at run time, whatever
// the compiler inlines.
using namespace std::string_view_literals;

using namespace detail::layout;

// A double or single in the exact form, without its suffix. Out of line, as
// the rarer case, so that the scalar writer stays small where it is inlined.
[[gnu::noinline]] void AppendExact(TTextBuffer& out, const TObjectTextValue& v) {
  char* d = out.Room(kMaxNumberLength);
  if (v.Kind() == TValueKind::Single)
    out.Commit(WriteShortestNumber(d, v.SingleValue()));
  else
    out.Commit(WriteShortestNumber(d, v.ExtendedValue().ToDouble()));
}

// Writes a value of a kind other than list and collection, beginning at
// `column` of a line of level `level`.
void AppendScalar(TTextBuffer& out_, const TObjectTextValue& v, int level, std::size_t column) {
  switch (v.Kind()) {
    case TValueKind::Integer:
    case TValueKind::Int64:
      AppendInteger(out_, v.Int());
      break;
    case TValueKind::Extended:
      if (v.IsExact())
        AppendExact(out_, v);
      else
        AppendNumber(out_, v.ExtendedValue());
      break;
    case TValueKind::Single:
      if (v.IsExact())
        AppendExact(out_, v);
      else
        AppendNumber(out_, static_cast<double>(v.SingleValue()));
      out_ += 's';
      break;
    case TValueKind::Currency:
      AppendNumber(out_, TExtended::FromInteger(v.Int()));
      out_ += 'c';
      break;
    case TValueKind::Date:
      AppendNumber(out_, v.DateValue());
      out_ += 'd';
      break;
    case TValueKind::String: {
      const TStringUnits units = v.Units();
      if (units.IsNarrow())
        AppendString(out_, units.Narrow(), level);
      else
        AppendString(out_, units.Wide(), level);
      break;
    }
    case TValueKind::Ident:
      out_ += v.Name();
      break;
    case TValueKind::False:
      out_ += "False"sv;
      break;
    case TValueKind::True:
      out_ += "True"sv;
      break;
    case TValueKind::Nil:
      out_ += "nil"sv;
      break;
    case TValueKind::Null:
      out_ += "Null"sv;
      break;
    case TValueKind::Set:
      AppendSet(out_, v.Names(), level, column);
      break;
    case TValueKind::Binary:
      AppendBinary(out_, v.Bytes(), level);
      break;
    case TValueKind::List:
    case TValueKind::Collection:
      break;
  }
}

// A tree or objects nested deeper than a text may be are refused: their text
// could never be read back, and laid out over so many levels it would grow
// with the square of the depth.
[[noreturn]] void FailNesting() {
  throw rtl::EConvertError(rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}));
}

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

// A string or double equal to its declared default is left out; without
// one, the empty string and zero (negative zero too) are.
bool IsDefaultString(const rtl::TPropInfo& prop, const std::string& s) {
  return prop.StringDefault ? s == *prop.StringDefault : s.empty();
}
bool IsDefaultDouble(const rtl::TPropInfo& prop, double v) {
  return prop.FloatDefault ? v == *prop.FloatDefault : v == 0;
}

// A property line's head as the walk hands it over: the property's name,
// which is what the tree takes (hence the conversion), and for the text the
// whole head (indent, name, " = ") when a table of them has it made.
struct THead {
  std::string_view Name;
  const char* Slot = nullptr;  // the head in its first Length of 64 bytes
  std::size_t Length = 0;
  operator std::string_view() const { return Name; }  // what the tree takes
};

// The heads of the property lines of one class's properties at one level,
// made once per write: each in a 64-byte slot, so that a head goes to the
// text in one fixed-size move instead of a fill and a copy of its parts.
class THeadTable {
 public:
  static constexpr std::size_t kSlot = 64;

  THeadTable(const std::vector<rtl::TPropInfo>& props, int level)
      : text_(props.size() * kSlot, ' '), lengths_(props.size(), 0) {
    const auto indent = static_cast<std::size_t>(level) * 2;
    for (std::size_t i = 0; i < props.size(); ++i) {
      const std::string_view name = props[i].Name;
      if (indent + name.size() + 3 > kSlot) continue;  // written by parts
      char* d = text_.data() + i * kSlot + indent;
      d = std::copy(name.begin(), name.end(), d);
      std::memcpy(d, " = ", 3);
      lengths_[i] = indent + name.size() + 3;
    }
  }

  THead Head(std::size_t i, std::string_view name) const {
    if (lengths_[i] == 0) return {name};
    return {name, text_.data() + i * kSlot, lengths_[i]};
  }

 private:
  std::vector<char> text_;
  std::vector<std::size_t> lengths_;
};

// A double property in the exact form, when it is written. Out of the
// walk's loop, which the common double takes.
template <class Out, class Head>
[[gnu::noinline]] void WriteExactDouble(Out& out, const Head& name, const rtl::TPersistent& object,
                                        const rtl::TPropInfo& prop, double v, int level) {
  if (!detail::IsExactDefault(prop, v))
    out.Value(name, TObjectTextValue::ExactDouble(detail::Finite(object, prop, v)), level);
}

// What is written of a component, and in what order, decided here alone for
// both the tree and the text: its stored published properties in declaration
// order, each left out at its default (strings empty, doubles zero, integers
// at a declared default; collections are always written; the other kinds as
// WrittenValue decides), then its design position; the items of a collection
// in turn, each with its own properties; a sub-object's properties at its
// place, each named after the sub-object's path and a dot. Each choice goes
// to out as it is made. An explicit stack stands in for recursion into
// collections and sub-objects.
template <class Out>
void WalkSelection(const rtl::TComponent& component, Out& out) {
  // The properties of Object (Items null), or the items of the collection
  // Items of a property line at Level.
  struct TWalkFrame {
    const rtl::TPersistent* Object;
    const rtl::TComponent* Component;  // Object as a component, for its design position
    const rtl::TCollection* Items;
    int Level;
    std::size_t Index = 0;         // next property or item
    std::string_view Prefix = {};  // a sub-object's path and dot, before its properties' names
  };
  std::vector<TWalkFrame> stack{{&component, &component, nullptr, 1}};
  std::string scratch;               // a string property's value when a getter makes it
  std::string path;                  // a name after a sub-object's path
  std::deque<std::string> prefixes;  // the sub-objects' paths; frames view them
  while (!stack.empty()) {
    TWalkFrame& f = stack.back();
    const int level = f.Level;
    if (f.Items) {
      if (f.Index > 0) out.EndItem(level);  // the properties of an item have just been chosen
      if (f.Index < static_cast<std::size_t>(f.Items->Count())) {
        const rtl::TCollectionItem* item = f.Items->Items(static_cast<int>(f.Index++));
        out.BeginItem(level);
        stack.push_back({item, nullptr, nullptr, level + 2});  // f is stale from here
        continue;
      }
      out.EndCollection(level);
      stack.pop_back();
      continue;
    }
    const rtl::TPersistent& object = *f.Object;
    const auto& props = object.ClassType().Properties;
    const std::string_view prefix = f.Prefix;
    const THeadTable* heads = nullptr;  // none for a sub-object's paths
    if constexpr (requires { out.Heads(props, level); })
      if (prefix.empty()) heads = &out.Heads(props, level);
    bool opened = false;
    while (!opened && f.Index < props.size()) {  // f is stale once opened
      const std::size_t index = f.Index++;
      const rtl::TPropInfo& prop = props[index];
      if (!prop.IsStored(object)) continue;
      THead name{prop.Name};
      if (heads) {
        name = heads->Head(index, prop.Name);
      } else if (!prefix.empty()) {
        path.assign(prefix);
        path += prop.Name;
        name = {path};
      }
      switch (prop.Kind) {
        case rtl::TPropKind::String: {
          const std::string& s = prop.GetString(object, scratch);
          if (!IsDefaultString(prop, s)) out.String(name, s, level);
          break;
        }
        case rtl::TPropKind::Integer: {
          const std::int32_t v = prop.GetInteger(object);
          if (!(prop.Default && *prop.Default == v)) out.Integer(name, v, level);
          break;
        }
        case rtl::TPropKind::Double: {
          const double v = prop.GetDouble(object);
          if (prop.Exact)
            WriteExactDouble(out, name, object, prop, v, level);
          else if (!IsDefaultDouble(prop, v))
            if (!out.Double(name, v, level)) detail::FailNotFinite(object, prop, v);
          break;
        }
        case rtl::TPropKind::Collection: {
          const rtl::TCollection* items = prop.GetCollection(object);
          const int count = items ? items->Count() : 0;
          out.BeginCollection(name, count, level);
          if (count == 0) {
            out.EndCollection(level);
            break;
          }
          stack.push_back({nullptr, nullptr, items, level});  // f is stale from here
          opened = true;
          break;
        }
        case rtl::TPropKind::Object: {
          const rtl::TPersistent* sub = prop.GetObject(object);
          if (!sub) break;
          std::string& subPrefix = prefixes.emplace_back(name.Name);
          subPrefix += '.';
          stack.push_back({sub, nullptr, nullptr, level, 0, subPrefix});  // f is stale from here
          opened = true;
          break;
        }
        default:
          if (std::optional<TObjectTextValue> v = detail::WrittenValue(object, prop))
            out.Value(name, std::move(*v), level);
          break;
      }
    }
    if (opened) continue;
    if (const rtl::TComponent* owner = f.Component) {
      if (owner->DesignLeft() != 0) out.Integer(THead{"Left"}, owner->DesignLeft(), level);
      if (owner->DesignTop() != 0) out.Integer(THead{"Top"}, owner->DesignTop(), level);
    }
    // What a reading kept for the object goes after what it knows; a
    // sub-object's were kept with the object whose entry named its path.
    if (rtl::detail::AnyAttached() && prefix.empty())
      if (const TKeptEntries* kept = KeptEntriesOf(object))
        out.Kept(*kept, level, stack.size() == 1);
    stack.pop_back();
  }
}

// Takes the selection into a tree: each object's properties into the list of
// its node or item.
class TTreeOut {
 public:
  explicit TTreeOut(std::vector<TObjectTextProperty>& root) : targets_{&root} {}

  void String(std::string_view name, const std::string& ansi, int) {
    Add(name, TObjectTextValue::AnsiString(ansi));
  }
  void Integer(std::string_view name, std::int32_t v, int) {
    Add(name, TObjectTextValue::Integer(v));
  }
  // False, adding nothing, for an infinity or a NaN.
  bool Double(std::string_view name, double v, int) {
    if (!std::isfinite(v)) return false;
    Add(name, TObjectTextValue::Extended(TExtended::FromDouble(v)));
    return true;
  }
  void Value(std::string_view name, TObjectTextValue&& v, int) { Add(name, std::move(v)); }
  void BeginCollection(std::string_view name, int count, int) {
    std::vector<TObjectTextItem>& items = Add(name, TObjectTextValue::Collection({})).Value.Items();
    items.reserve(static_cast<std::size_t>(count));
    // The list holding this entry does not grow until the collection ends.
    collections_.push_back(&items);
  }
  void BeginItem(int) { targets_.push_back(&collections_.back()->emplace_back().Properties); }
  void EndItem(int) { targets_.pop_back(); }
  void EndCollection(int) { collections_.pop_back(); }
  // Kept entries as they were read; child blocks only of the root, the one
  // component written.
  void Kept(const TKeptEntries& kept, int, bool root) {
    for (const TObjectTextProperty& p : kept.Properties) Add(p.Name, TObjectTextValue(p.Value));
    if (root && children_)
      children_->insert(children_->end(), kept.Children.begin(), kept.Children.end());
  }
  void SetChildren(std::vector<TObjectTextNode>& children) { children_ = &children; }

 private:
  TObjectTextProperty& Add(std::string_view name, TObjectTextValue&& value) {
    // Member by member: clang 14 has no parenthesised aggregate initialisation.
    TObjectTextProperty& property = targets_.back()->emplace_back();
    property.Name = name;
    property.Value = std::move(value);
    return property;
  }

  std::vector<std::vector<TObjectTextProperty>*> targets_;  // innermost last
  std::vector<std::vector<TObjectTextItem>*> collections_;  // innermost last
  std::vector<TObjectTextNode>* children_ = nullptr;        // the root's
};

// Takes the selection straight into text, laid out as the formatter lays out
// a tree, without building the tree first.
class TTextOut {
 public:
  explicit TTextOut(TTextBuffer& out) : out_(out) {}

  // The heads of props at level, made on first use. The last table asked
  // for is asked again for every item of a collection.
  const THeadTable& Heads(const std::vector<rtl::TPropInfo>& props, int level) {
    if (last_ && lastProps_ == &props && lastLevel_ == level) return *last_;
    const auto key = std::make_pair(static_cast<const void*>(&props), level);
    auto found = heads_.find(key);
    if (found == heads_.end()) found = heads_.try_emplace(key, props, level).first;
    lastProps_ = &props;
    lastLevel_ = level;
    last_ = &found->second;
    return *last_;
  }

  // Out of line, as are Integer and Double: inlined into the walk, the
  // appends of every kind outgrow what the compiler inlines, and writing slows.
  [[gnu::noinline]] void String(const THead& head, const std::string& ansi, int level) {
    const std::size_t n = ansi.size();
    if (head.Slot && n != 0 && n <= kLinePart && scan::AllQuotable(ansi.data(), n)) {
      // The most common line, a head and one quoted run, through the cursor
      // with one room check.
      char* d = out_.Room(THeadTable::kSlot + kLinePart + 4);
      std::memcpy(d, head.Slot, THeadTable::kSlot);
      d += head.Length;
      *d++ = '\'';
      detail::CopyShort(d, ansi.data(), n);
      d += n;
      std::memcpy(d, "'\r\n", 3);
      out_.Commit(d + 3);
      return;
    }
    AppendHead(head, level);
    AppendString(out_, std::string_view(ansi), level);
    AppendPropertyEnd(out_);
  }
  [[gnu::noinline]] void Integer(const THead& head, std::int32_t v, int level) {
    AppendHead(head, level);
    AppendInteger(out_, v);
    AppendPropertyEnd(out_);
  }
  // False, writing nothing, for an infinity or a NaN: the number writer
  // tells, past its common range, so that the common double pays nothing more.
  [[gnu::noinline]] bool Double(const THead& head, double v, int level) {
    if (head.Slot) {  // head, number and line end with one room check
      char* d = out_.Room(THeadTable::kSlot + kMaxNumberLength + 2);
      std::memcpy(d, head.Slot, THeadTable::kSlot);
      d = WriteFiniteNumber(d + head.Length, v);
      if (!d) return false;
      std::memcpy(d, "\r\n", 2);
      out_.Commit(d + 2);
      return true;
    }
    if (!std::isfinite(v)) return false;
    AppendHead(head, level);
    AppendNumber(out_, v);
    AppendPropertyEnd(out_);
    return true;
  }
  [[gnu::noinline]] void Value(const THead& head, TObjectTextValue&& v, int level) {
    AppendHead(head, level);
    AppendScalar(out_, v, level, HeadLength(level, head.Name));
    AppendPropertyEnd(out_);
  }
  void BeginCollection(const THead& head, int, int level) {
    // Collections nest at every other level; as deep as a tree is refused.
    if ((level + 1) / 2 > MaxNestingDepth) FailNesting();
    AppendHead(head, level);
    out_ += '<';
  }
  // An item's lines with its indent in 16-byte stores, as in a property head.
  void BeginItem(int level) {
    const auto indent = static_cast<std::size_t>(level + 1) * 2;
    if (indent > kShortIndent) {
      AppendItemHead(out_, level, std::nullopt);
      return;
    }
    char* d = out_.Room(2 + indent + 16 + 6);
    std::memcpy(d, "\r\n", 2);
    d = detail::FillBlanks(d + 2, indent);
    std::memcpy(d, "item\r\n", 6);
    out_.Commit(d + 6);
  }
  void EndItem(int level) {
    const auto indent = static_cast<std::size_t>(level + 1) * 2;
    if (indent > kShortIndent) {
      AppendItemEnd(out_, level);
      return;
    }
    char* d = detail::FillBlanks(out_.Room(indent + 16 + 3), indent);
    std::memcpy(d, "end", 3);
    out_.Commit(d + 3);
  }
  void EndCollection(int) {
    out_ += '>';
    AppendPropertyEnd(out_);
  }
  // Kept entries laid out as the formatter lays out a tree's; child blocks
  // only of the root, the one component written.
  void Kept(const TKeptEntries& kept, int level, bool root) { AppendKept(out_, kept, level, root); }

 private:
  void AppendHead(const THead& head, int level) {
    if (!head.Slot) {
      AppendPropertyHead(out_, level, head.Name);
      return;
    }
    char* d = out_.Room(THeadTable::kSlot);
    std::memcpy(d, head.Slot, THeadTable::kSlot);
    out_.Commit(d + head.Length);
  }

  static constexpr std::size_t kShortIndent = 256;  // written in place; deeper by parts

  TTextBuffer& out_;
  std::map<std::pair<const void*, int>, THeadTable> heads_;
  const void* lastProps_ = nullptr;
  int lastLevel_ = 0;
  const THeadTable* last_ = nullptr;
};

}  // namespace

void detail::layout::AppendKept(TTextBuffer& out, const TKeptEntries& kept, int level,
                                bool children) {
  TFormatter formatter(out);
  formatter.RunProperties(kept.Properties, level);
  if (children)
    for (const TObjectTextNode& child : kept.Children) formatter.Run(child, level);
}

TObjectTextNode BuildObjectTextNode(const rtl::TComponent& component) {
  TObjectTextNode root;
  root.Kind = TNodeKind::Object;
  root.ClassName = component.ClassName();
  root.ObjectName = component.Name();
  TTreeOut out(root.Properties);
  out.SetChildren(root.Children);
  WalkSelection(component, out);
  return root;
}

std::string FormatObjectText(const TObjectTextNode& node) {
  if (detail::NestsDeeper(node, MaxNestingDepth)) FailNesting();  // before a line is laid out
  std::string out;
  {
    TTextBuffer buffer(out);
    TFormatter(buffer).Run(node);
    buffer.Flush();
  }
  return out;
}

std::string WriteObjectText(const rtl::TComponent& component) {
  std::string out;
  {
    TTextBuffer buffer(out);
    AppendNodeHeader(buffer, 0, TNodeKind::Object, component.Name(), component.ClassName(),
                     std::nullopt);
    TTextOut text(buffer);
    WalkSelection(component, text);
    AppendNodeEnd(buffer, 0);
    buffer.Flush();
  }
  return out;
}

}  // namespace objecttext
