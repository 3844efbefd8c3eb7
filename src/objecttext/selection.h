// The one selection walk: what is written of a component, and in what order,
// handed to an output (the tree or the text) choice by choice. With the
// tables of property line heads that the text output takes, and the tests
// for a default value. Internal to the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/kept.h>
#include <objecttext/rtl/classes.h>
#include <objecttext/tree.h>
#include "objecttext/propertyvalues.h"
#include "rtl/attachments.h"

namespace objecttext::detail {

// A string or double equal to its declared default is left out; without
// one, the empty string and zero (negative zero too) are.
inline bool IsDefaultString(const rtl::TPropInfo& prop, const std::string& s) {
  return prop.StringDefault ? s == *prop.StringDefault : s.empty();
}
inline bool IsDefaultDouble(const rtl::TPropInfo& prop, double v) {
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
// walk's loop, which the common double takes (inline, ObjectText_Write
// takes 1 % more instructions).
template <class Out, class Head>
[[gnu::noinline]] void WriteExactDouble(Out& out, const Head& name, const rtl::TPersistent& object,
                                        const rtl::TPropInfo& prop, double v, int level) {
  if (!IsExactDefault(prop, v))
    out.Value(name, TObjectTextValue::ExactDouble(Finite(object, prop, v)), level);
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
            if (!out.Double(name, v, level)) FailNotFinite(object, prop, v);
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
          if (std::optional<TObjectTextValue> v = WrittenValue(object, prop))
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

}  // namespace objecttext::detail
