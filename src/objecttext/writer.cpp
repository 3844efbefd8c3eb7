// Writing from objects: the selection walk's two outputs, the tree
// (BuildObjectTextNode) and the text (WriteObjectText), which lays its lines
// out as the tree's layout would, straight into the run buffer.
#include <objecttext/writer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/kept.h>
#include "objecttext/formatter.h"
#include "objecttext/layout.h"
#include "objecttext/numberform.h"
#include "objecttext/scan.h"
#include "objecttext/selection.h"
#include "objecttext/textbuffer.h"

namespace objecttext {

namespace {

using detail::AppendScalar;
using detail::FailNesting;
using detail::THead;
using detail::THeadTable;
using detail::TTextBuffer;

using namespace detail::layout;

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

  void String(const THead& head, const std::string& ansi, int level) {
    const std::size_t n = ansi.size();
    if (head.Slot && n != 0 && n <= kLinePart && scan::AllQuotable(ansi.data(), n)) {
      // The most common line, a head and one quoted run, through the cursor
      // with one room check.
      char* d = out_.Room(THeadTable::kSlot + kLinePart + 4);
      std::memcpy(d, head.Slot, THeadTable::kSlot);
      d += head.Length;
      *d++ = '\'';
      detail::CopyShort<kLinePart>(d, ansi.data(), n);
      d += n;
      std::memcpy(d, "'\r\n", 3);
      out_.Commit(d + 3);
      return;
    }
    AppendHead(head, level);
    AppendString(out_, std::string_view(ansi), level);
    AppendPropertyEnd(out_);
  }
  // Out of line: inlined into the walk, Integer costs ObjectText_Write 1.5 %
  // more instructions. (String and Double are inline: out of line they cost
  // it 6 % more, and time with them.)
  [[gnu::noinline]] void Integer(const THead& head, std::int32_t v, int level) {
    AppendHead(head, level);
    AppendInteger(out_, v);
    AppendPropertyEnd(out_);
  }
  // False, writing nothing, for an infinity or a NaN: the number writer
  // tells, past its common range, so that the common double pays nothing more.
  bool Double(const THead& head, double v, int level) {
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
  void Value(const THead& head, TObjectTextValue&& v, int level) {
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

TObjectTextNode BuildObjectTextNode(const rtl::TComponent& component) {
  TObjectTextNode root;
  root.Kind = TNodeKind::Object;
  root.ClassName = component.ClassName();
  root.ObjectName = component.Name();
  TTreeOut out(root.Properties);
  out.SetChildren(root.Children);
  detail::WalkSelection(component, out);
  return root;
}

std::string WriteObjectText(const rtl::TComponent& component) {
  std::string out;
  {
    TTextBuffer buffer(out);
    AppendNodeHeader(buffer, 0, TNodeKind::Object, component.Name(), component.ClassName(),
                     std::nullopt);
    TTextOut text(buffer);
    detail::WalkSelection(component, text);
    AppendNodeEnd(buffer, 0);
    buffer.Flush();
  }
  return out;
}

}  // namespace objecttext
