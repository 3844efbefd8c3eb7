/*
 * Renders an object text tree as a single string. The node overload writes its header, passes its
 * properties to the list overload and recurses into its children; the list overload calls the
 * value overload, which returns to itself for list elements and to the list overload for
 * collection items. Values start with a word for their kind, so an Integer 1 and an Int64 1 come
 * out different.
 */
#include "support/tree_dump.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace testsupport {

using namespace std::string_literals;
using objecttext::TNodeKind;
using objecttext::TObjectTextNode;
using objecttext::TObjectTextProperty;
using objecttext::TObjectTextValue;
using objecttext::TValueKind;

namespace {

std::string Hex(const objecttext::TExtended& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%c%04x:%016llx", v.Negative ? '-' : '+', v.Exponent,
                static_cast<unsigned long long>(v.Significand));
  return buf;
}

// Hex form is exact and keeps the sign of zero; 0.5 gives 1p-1. to_chars writes no terminator,
// hence the end pointer.
std::string Hex(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::hex);
  return std::string(buf, r.ptr);
}

std::string Units(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) {
    // The backslash is escaped too, so text that merely looks like an escape cannot pass for one.
    if (u >= 32 && u < 127 && u != '\\') {
      out += static_cast<char>(u);
    } else {
      char buf[8];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(u), 16);
      out += "\\u" + std::string(buf, r.ptr) + ";";
    }
  }
  return out;
}

}  // namespace

std::string Dump(const std::vector<TObjectTextProperty>& properties) {
  std::string out;
  for (const auto& p : properties) out += p.Name + "=" + Dump(p.Value) + ";";
  return out;
}

std::string Dump(const TObjectTextValue& v) {
  switch (v.Kind()) {
    case TValueKind::Integer:
      return "int " + std::to_string(v.Int());
    case TValueKind::Int64:
      return "int64 " + std::to_string(v.Int());
    case TValueKind::Extended:
      return "ext " + Hex(v.ExtendedValue());
    case TValueKind::Single:
      return "single " + Hex(v.SingleValue());
    case TValueKind::Currency:
      return "cur " + std::to_string(v.Int());
    case TValueKind::Date:
      return "date " + Hex(v.DateValue());
    case TValueKind::String:
      return "str '" + Units(v.Str()) + "'";
    case TValueKind::Ident:
      return "ident " + v.Name();
    case TValueKind::False:
      return "false";
    case TValueKind::True:
      return "true";
    case TValueKind::Nil:
      return "nil";
    case TValueKind::Null:
      return "null";
    case TValueKind::Set: {
      std::string out = "set[";
      for (const auto& n : v.Names()) out += n + "|";
      return out + "]";
    }
    case TValueKind::List: {
      std::string out = "list(";
      for (const auto& e : v.Values()) out += Dump(e) + " ";
      return out + ")";
    }
    case TValueKind::Binary: {
      std::string out = "bin{";
      for (auto b : v.Bytes()) out += std::to_string(b) + " ";
      return out + "}";
    }
    case TValueKind::Collection: {
      std::string out = "coll<";
      // An item without an index prints no brackets, which keeps it distinct from index 0, printed
      // as item[0].
      for (const auto& item : v.Items())
        out += "item" + (item.Index ? "[" + std::to_string(*item.Index) + "]" : ""s) + " " +
               Dump(item.Properties) + " end ";
      return out + ">";
    }
  }
  return "?";
}

std::string Dump(const TObjectTextNode& node) {
  // Indexed by the number of the node's Kind, so the words must stay in the order of TNodeKind.
  static const char* const kinds[] = {"object", "inherited", "inline"};
  std::string out = kinds[static_cast<int>(node.Kind)] + " "s + node.ObjectName + ":" +
                    node.ClassName +
                    (node.ChildPos ? "[" + std::to_string(*node.ChildPos) + "]" : ""s) + " " +
                    Dump(node.Properties);
  for (const auto& child : node.Children) out.append(" ").append(Dump(child));
  return out + " end";
}

}  // namespace testsupport
