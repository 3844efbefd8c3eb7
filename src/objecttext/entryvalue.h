// What the grammar hands its sinks: a block's header, and an entry's value
// typed as it was read. Internal to the parser and the readers.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <objecttext/extended.h>
#include <objecttext/parser.h>
#include <objecttext/tree.h>

namespace objecttext::detail {

// Appends to a name without letting it grow past the longest name the tree holds.
inline void AppendName(std::string& name, std::string_view part) {
  if (name.size() < MaxNameLength) name.append(part.substr(0, MaxNameLength - name.size()));
}

inline std::string CutName(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), MaxNameLength)));
}

// A block's header as the grammar reads it, before any sink takes it.
struct THeader {
  TNodeKind Kind = TNodeKind::Object;
  std::string ObjectName;
  std::string ClassName;
  std::optional<std::int32_t> ChildPos;
  THeaderPlaces At;
};

// A tree's block header, as the grammar hands one over; a tree keeps no places.
inline THeader HeaderOf(const TObjectTextNode& node) {
  THeader header;
  header.Kind = node.Kind;
  header.ObjectName = node.ObjectName;
  header.ClassName = node.ClassName;
  header.ChildPos = node.ChildPos;
  return header;
}

// An entry's value as a sink takes it. The kinds most entries hold come as
// they were read: a string of narrow tokens as the code page's bytes, an
// integer as its number, a float without suffix as its extended value. Any
// other value is a tree value at Tree, which a sink may take when Owned (a
// reading from a tree the caller keeps hands its own values, not owned).
// What Ansi and Tree point to lasts until the sink's step returns. The
// grammar's rules make the other values at the Tree they are given, which a
// typed form replaces.
struct TEntryValue {
  enum class TForm : std::uint8_t { Ansi, Integer, Extended, Tree };

  TEntryValue() : Integer(0) {}
  explicit TEntryValue(TObjectTextValue* slot) : Form(TForm::Tree), Tree(slot) {}
  explicit TEntryValue(const TObjectTextValue& kept)
      : Form(TForm::Tree), Owned(false), Tree(&kept) {}

  TForm Form = TForm::Integer;
  bool Owned = true;  // Tree: the sink may take the value
  union {
    std::string_view Ansi;
    std::int64_t Integer;
    TExtended Extended;
    const TObjectTextValue* Tree;
  };

  void SetAnsi(std::string_view ansi) {
    Form = TForm::Ansi;
    Ansi = ansi;
  }
  void SetInteger(std::int64_t number) {
    Form = TForm::Integer;
    Integer = number;
  }
  void SetExtended(const TExtended& number) {
    Form = TForm::Extended;
    Extended = number;
  }

  // Whether the value is a tree value of that kind.
  bool Is(TValueKind kind) const { return Form == TForm::Tree && Tree->Kind() == kind; }
  // The value's integer: as it was read, or a tree's Integer or Int64.
  bool IntegerOf(std::int64_t& number) const {
    if (Form == TForm::Integer) {
      number = Integer;
      return true;
    }
    if (!Is(TValueKind::Integer) && !Is(TValueKind::Int64)) return false;
    number = Tree->Int();
    return true;
  }
  // The same when it fits 32 bits.
  bool Int32Of(std::int32_t& number) const {
    std::int64_t n = 0;
    if (!IntegerOf(n) || n < INT32_MIN || n > INT32_MAX) return false;
    number = static_cast<std::int32_t>(n);
    return true;
  }
  // The value's float without suffix: as it was read, or a tree's Extended.
  bool ExtendedOf(TExtended& number) const {
    if (Form == TForm::Extended) {
      number = Extended;
      return true;
    }
    if (!Is(TValueKind::Extended)) return false;
    number = Tree->ExtendedValue();
    return true;
  }

  // The tree value of an owned Tree, for the sink to take or fill.
  TObjectTextValue& Slot() const {
    assert(Form == TForm::Tree);
    return *const_cast<TObjectTextValue*>(Tree);
  }

  // The value as the tree holds it: made, taken when owned, else copied.
  TObjectTextValue Take() const {
    switch (Form) {
      case TForm::Ansi:
        return TObjectTextValue::AnsiString(Ansi);
      case TForm::Integer:
        return TObjectTextValue::IntegerOf(Integer);
      case TForm::Extended:
        return TObjectTextValue::Extended(Extended);
      case TForm::Tree:
        break;
    }
    return Owned ? std::move(Slot()) : TObjectTextValue(*Tree);
  }
};

}  // namespace objecttext::detail
