// A part of a reading that cannot be applied, taken as the tree would hold
// it: a child block of an unknown class, or a collection entry of an unknown
// or non-collection property. The reading sink hands it the grammar's steps
// until the part ends, and keeps the result or drops it. Internal to the
// reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <objecttext/tree.h>

#include "objecttext/treesink.h"

namespace objecttext::detail {

class TCapture {
 public:
  // A child block, from its header on.
  TCapture(TNodeKind kind, const std::string& objectName, const std::string& className,
           std::optional<std::int32_t> childPos) {
    BeginBlock(kind, objectName, className, childPos);
  }
  // A collection entry, from its "<" on, held as the one entry of a block of
  // its own.
  explicit TCapture(const std::string& name) : entry_(true) {
    BeginBlock(TNodeKind::Object, {}, {}, std::nullopt);
    open_ = 0;  // the holding block is not the part: its collection is
    BeginCollection(name);
  }

  // Each of the grammar's steps; a step that ends the part returns true.
  void BeginBlock(TNodeKind kind, const std::string& objectName, const std::string& className,
                  std::optional<std::int32_t> childPos) {
    THeader header;
    header.Kind = kind;
    header.ObjectName = objectName;
    header.ClassName = className;
    header.ChildPos = childPos;
    tree_.BeginBlock(header);
    ++open_;
  }
  void EndEntries() { tree_.EndEntries(); }
  bool EndBlock() {
    tree_.EndBlock();
    return --open_ == 0;
  }
  void Entry(std::string_view key, TObjectTextValue&& value) {
    TObjectTextValue held = std::move(value);
    tree_.Entry(key, TEntryValue(&held), {});
  }
  void BeginCollection(std::string name) {
    tree_.BeginCollection(name, {});
    ++open_;
  }
  void BeginItem(std::optional<std::int32_t> index) { tree_.BeginItem(index); }
  void EndItem() { tree_.EndItem(); }
  bool EndCollection() {
    tree_.EndCollection();
    if (--open_ != 0 || !entry_) return false;
    tree_.EndEntries();
    tree_.EndBlock();
    return true;
  }

  bool IsEntry() const noexcept { return entry_; }
  // Once ended: the block, or the block holding the entry.
  TObjectTextNode Take() { return tree_.TakeRoot(); }

 private:
  TTreeSink tree_;
  int open_ = 0;  // blocks and collections begun and not ended
  bool entry_ = false;
};

}  // namespace objecttext::detail
