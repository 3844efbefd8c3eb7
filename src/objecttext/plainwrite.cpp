// Writing a described plain type: the walk over its table, member by member
// in the order of the description, with the component writer's layout.
#include <objecttext/plain.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/kept.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>

#include "objecttext/layout.h"
#include "objecttext/numberform.h"
#include "objecttext/plainvalues.h"
#include "objecttext/textbuffer.h"

namespace objecttext {
namespace {

using namespace detail::layout;
using detail::TTextBuffer;

// Whether two doubles of a member in form are written alike.
bool SameDouble(TPlainOption::TKind form, const void* at, const void* was) {
  if (form != TPlainOption::Digits15)
    return std::memcmp(at, was, sizeof(double)) == 0;  // -0 is no 0
  return *static_cast<const double*>(at) == *static_cast<const double*>(was);
}

// SamePlain, with the commonest kinds of members compared here, inline.
bool SameAsDefault(const TPlainMember& m, const TPlainOps& ops, const void* at, const void* was) {
  switch (ops.Kind) {
    case TPlainKind::String:
      return *static_cast<const std::string*>(at) == *static_cast<const std::string*>(was);
    case TPlainKind::Double:
      return SameDouble(m.Form, at, was);
    default:
      return detail::SamePlain(ops, at, was, m.Form);
  }
}

// Whether a UTF-8 string is all ASCII, and so its own UTF-16 units.
bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// The heads of a struct's members at one level, each in a slot of its own
// ("indent name = ", as AppendPropertyHead lays it out), and the lines that
// open and close an item of the struct at that level: each copied whole
// rather than laid out entry by entry. A head too long for its slot has
// length 0 and is laid out as before.
class THeads {
 public:
  static constexpr std::size_t kSlot = 64;

  THeads(const TPlainType& type, int level)
      : text_(new char[(type.Count + 2) * kSlot]), lengths_(type.Count + 2, 0) {
    const auto indent = static_cast<std::size_t>(level) * 2;
    defaults_.reserve(type.Count);
    for (std::size_t i = 0; i < type.Count; ++i) {
      const TPlainMember& m = type.Members[i];
      defaults_.push_back(m.Address(const_cast<void*>(type.Defaults())));
      // What a reading kept has no name and is never an entry of its own.
      if (m.Kept || indent + m.Name.size() + 3 > kSlot) continue;
      char* d = Fill(i, indent);
      std::memcpy(d, m.Name.data(), m.Name.size());
      std::memcpy(d + m.Name.size(), " = ", 3);
      lengths_[i] = indent + m.Name.size() + 3;
    }
    // An item's lines, one level out: "\r\n  item\r\n" and "  end".
    const std::size_t outer = indent >= 2 ? indent - 2 : 0;
    if (level >= 1 && outer + 8 <= kSlot) {
      char* d = Fill(type.Count, outer + 2);
      std::memcpy(d - outer - 2, "\r\n", 2);
      std::memcpy(d, "item\r\n", 6);
      lengths_[type.Count] = outer + 8;
      std::memcpy(Fill(type.Count + 1, outer), "end", 3);
      lengths_[type.Count + 1] = outer + 3;
    }
  }

  // The slots as plain pointers, for a walk to hold in locals: each
  // character written through the text buffer's cursor might, for all the
  // compiler knows, change the members of this object, which it would then
  // load again for every line.
  struct TSlots {
    const char* Text;
    const std::size_t* Lengths;
    // Member i of the default-made object, found once rather than for every
    // object written: one call through the member's Address less each time.
    const void* const* Defaults;

    // Copies slot i to d, which has room for kSlot, and returns the end.
    char* Put(char* d, std::size_t i) const {
      const char* const slot = Text + i * kSlot;
      std::memcpy(d, slot, 32);  // most heads are short: half a slot
      if (Lengths[i] > 32) std::memcpy(d + 32, slot + 32, 32);
      return d + Lengths[i];
    }
  };
  TSlots Slots() const { return {text_.get(), lengths_.data(), defaults_.data()}; }

  std::size_t Length(std::size_t i) const { return lengths_[i]; }
  std::size_t ItemHead() const { return lengths_.size() - 2; }  // the slots of the item lines
  std::size_t ItemEnd() const { return lengths_.size() - 1; }

 private:
  char* Fill(std::size_t i, std::size_t blanks) {
    char* const slot = text_.get() + i * kSlot;
    std::memset(slot, ' ', kSlot);
    return slot + blanks;
  }

  std::unique_ptr<char[]> text_;
  std::vector<std::size_t> lengths_;
  std::vector<const void*> defaults_;
};

class TPlainWriter {
 public:
  explicit TPlainWriter(std::string& text) : out_(text) {}

  void Root(const TPlainType& type, const void* object, std::string_view objectName) {
    AppendNodeHeader(out_, 0, TNodeKind::Object, std::string(objectName), std::string(type.Name),
                     std::nullopt);
    const THeads& heads = Heads(type, 1);
    Members(type, object, 1, heads, true);
    AppendNodeEnd(out_, 0);
    out_.Flush();
  }

 private:
  // The members of a struct at level, each left out when it equals its
  // value in a default-made object.
  // What a reading kept for the struct goes after its known members; child
  // blocks only of the root, the one block written. heads are the struct's
  // at level.
  void Members(const TPlainType& type, const void* object, int level, const THeads& heads,
               bool root = false) {
    const TPlainType* const outer = owner_;
    owner_ = &type;
    const void* const outerKept = kept_;
    kept_ = nullptr;
    const THeads::TSlots slots = heads.Slots();
    const TPlainMember* const members = type.Members;
    const std::size_t count = type.Count;
    for (std::size_t i = 0; i < count; ++i) {
      const TPlainMember& m = members[i];
      // Through Address, not an offset: a member of a virtual base lies
      // where the whole object puts it, which a derived object may change.
      const void* const at = m.Address(const_cast<void*>(object));
      const void* const was = slots.Defaults[i];
      if (slots.Lengths[i] != 0 && Line(m, at, was, slots, i)) continue;
      Entry(m, m.Name, *m.Ops, at, was, level);
    }
    if (kept_) AppendKept(out_, *static_cast<const TKeptEntries*>(kept_), level, root);
    kept_ = outerKept;
    owner_ = outer;
  }

  // The commonest entries, a short quotable string and a double, with their
  // head from its slot, all through one room check; false for the others,
  // which Entry writes.
  bool Line(const TPlainMember& m, const void* at, const void* was, THeads::TSlots heads,
            std::size_t i) {
    switch (m.Ops->Kind) {
      case TPlainKind::String: {
        const auto& s = *static_cast<const std::string*>(at);
        if (s == *static_cast<const std::string*>(was)) return true;
        const std::size_t n = s.size();
        if (n > kLinePart || !AllQuotable(s.data(), n)) return false;
        char* d = heads.Put(out_.Room(THeads::kSlot + kLinePart + 4), i);
        *d++ = '\'';
        detail::CopyShort<kLinePart>(d, s.data(), n);
        d += n;
        std::memcpy(d, "'\r\n", 3);
        out_.Commit(d + 3);
        return true;
      }
      case TPlainKind::Double: {
        if (SameDouble(m.Form, at, was)) return true;
        const double v = *static_cast<const double*>(at);
        char* const end = detail::WritePlainDouble(
            heads.Put(out_.Room(THeads::kSlot + kMaxNumberLength + 2), i), v, m.Form);
        if (!end) FailNotFinite(m, v);
        std::memcpy(end, "\r\n", 2);
        out_.Commit(end + 2);
        return true;
      }
      default:
        return false;
    }
  }

  // The heads of type at level, made the first time they are asked for.
  const THeads& Heads(const TPlainType& type, int level) {
    return heads_.try_emplace({&type, level}, type, level).first->second;
  }

  // Writing fails for a value whose text would not read back as it, named
  // by the struct that holds its member and the member's name, as a
  // component's property is: an infinity or a NaN, an enumeration or set
  // value without a name, a string that is not UTF-8.
  [[noreturn]] void FailNotFinite(const TPlainMember& m, double v) const {
    const std::string_view value = std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
    throw rtl::EConvertError(rtl::Format(rtl::msg::NotFiniteNumber, {owner_->Name, m.Name, value}));
  }
  [[noreturn]] void FailUnnamed(const TPlainMember& m, std::int64_t v) const {
    throw rtl::EConvertError(rtl::Format(rtl::msg::UnnamedValue, {owner_->Name, m.Name, v}));
  }
  [[noreturn]] void FailNotUtf8(const TPlainMember& m) const {
    throw rtl::EConvertError(rtl::Format(rtl::msg::NotUtf8, {owner_->Name, m.Name}));
  }

  // One entry of the value at, named name after the path of the structs it
  // lies in; was is its default, or null when it has none to leave it out by.
  void Entry(const TPlainMember& m, std::string_view name, const TPlainOps& ops, const void* at,
             const void* was, int level) {
    switch (ops.Kind) {
      case TPlainKind::Struct: {
        // A nested struct is its members' entries, each named by its path.
        const std::size_t depth = path_.size();
        path_.append(name);
        path_ += '.';
        const TPlainType& type = *ops.Type();
        const TPlainType* const outer = owner_;
        owner_ = &type;
        for (std::size_t i = 0; i < type.Count; ++i) {
          const TPlainMember& inner = type.Members[i];
          const void* const innerWas = was ? inner.Address(const_cast<void*>(was)) : nullptr;
          Entry(inner, inner.Name, *inner.Ops, inner.Address(const_cast<void*>(at)), innerWas,
                level);
        }
        owner_ = outer;
        path_.resize(depth);
        return;
      }
      case TPlainKind::Collection:
        // Written always, as the component writer writes an owned collection.
        Head(name, level);
        Collection(*ops.Type(), ops, at, level);
        AppendPropertyEnd(out_);
        return;
      case TPlainKind::Pointer:
        if (ops.Count(at) == 0) return;
        Head(name, level);
        Collection(*ops.Type(), ops, at, level);
        AppendPropertyEnd(out_);
        return;
      case TPlainKind::Optional:
        if (ops.Count(at) == 0) return;
        Head(name, level);
        if (ops.Inner->Kind == TPlainKind::Struct)
          Collection(*ops.Inner->Type(), ops, at, level);
        else
          Value(m, *ops.Inner, ops.At(at, 0), level);
        AppendPropertyEnd(out_);
        return;
      case TPlainKind::Kept:
        // Only a block's or an item's own: a nested struct's entries are
        // kept by the block or item whose entry named their path.
        if (path_.empty()) kept_ = at;
        return;
      case TPlainKind::Map:
        if (ops.Count(at) == 0) return;
        Head(name, level);
        Map(m, ops, at, level);
        AppendPropertyEnd(out_);
        return;
      default:
        if (was && SameAsDefault(m, ops, at, was)) return;
        Head(name, level);
        Value(m, ops, at, level);
        AppendPropertyEnd(out_);
        return;
    }
  }

  void Head(std::string_view name, int level) {
    if (path_.empty()) {
      AppendPropertyHead(out_, level, name);
      column_ = HeadLength(level, name);
      return;
    }
    const std::size_t depth = path_.size();
    path_.append(name);
    AppendPropertyHead(out_, level, path_);
    column_ = HeadLength(level, path_);
    path_.resize(depth);
  }

  // Items of type, one per element of a container (or the one a pointer or
  // an optional holds), each with its members at level + 2.
  void Collection(const TPlainType& type, const TPlainOps& ops, const void* at, int level) {
    out_ += '<';
    const std::size_t n = ops.Count(at);
    std::string outer;
    outer.swap(path_);  // an item's entries start a path of their own
    const THeads& heads = Heads(type, level + 2);
    const bool lines = heads.Length(heads.ItemHead()) != 0;
    const THeads::TSlots slots = heads.Slots();
    const std::size_t itemHead = heads.ItemHead(), itemEnd = heads.ItemEnd();
    for (std::size_t i = 0; i < n; ++i) {
      if (lines)
        out_.Commit(slots.Put(out_.Room(THeads::kSlot), itemHead));
      else
        AppendItemHead(out_, level, std::nullopt);
      Members(type, ops.At(at, i), level + 2, heads);
      if (lines)
        out_.Commit(slots.Put(out_.Room(THeads::kSlot), itemEnd));
      else
        AppendItemEnd(out_, level);
    }
    outer.swap(path_);
    out_ += '>';
  }

  // A map as a collection of items, each its Key and then its Value.
  void Map(const TPlainMember& m, const TPlainOps& ops, const void* at, int level) {
    std::vector<std::pair<std::string_view, const void*>> entries;
    ops.Keys(at, entries);
    // The text of a map does not depend on the order of its hashing.
    std::sort(entries.begin(), entries.end());
    const TPlainOps& inner = *ops.Inner;
    const void* const was = inner.Kind == TPlainKind::Struct ? inner.Type()->Defaults() : nullptr;
    out_ += '<';
    std::string outer;
    outer.swap(path_);
    for (const auto& [key, value] : entries) {
      AppendItemHead(out_, level, std::nullopt);
      AppendPropertyHead(out_, level + 2, "Key");
      String(key, false, level + 2, &m);
      AppendPropertyEnd(out_);
      Entry(m, "Value", inner, value, was, level + 2);
      AppendItemEnd(out_, level);
    }
    outer.swap(path_);
    out_ += '>';
  }

  // A value of a kind other than struct, collection and map, where a line of
  // level begins it.
  void Value(const TPlainMember& m, const TPlainOps& ops, const void* at, int level) {
    switch (ops.Kind) {
      case TPlainKind::String:
        String(*static_cast<const std::string*>(at), m.Windows1252, level, &m);
        return;
      case TPlainKind::Int32:
      case TPlainKind::Int64:
        AppendInteger(out_, detail::PlainInteger(ops, at));
        return;
      case TPlainKind::Bool:
        out_ +=
            *static_cast<const bool*>(at) ? std::string_view("True") : std::string_view("False");
        return;
      case TPlainKind::Double: {
        const double v = *static_cast<const double*>(at);
        char* const end = detail::WritePlainDouble(out_.Room(kMaxNumberLength), v, m.Form);
        if (!end) FailNotFinite(m, v);
        out_.Commit(end);
        return;
      }
      case TPlainKind::Single: {
        const float v = *static_cast<const float*>(at);
        char* const end = detail::WritePlainSingle(out_.Room(kMaxNumberLength), v, m.Form);
        if (!end) FailNotFinite(m, static_cast<double>(v));
        out_.Commit(end);
        out_ += 's';
        return;
      }
      case TPlainKind::Enum: {
        const std::int64_t v = ops.Ordinal(at);
        if (v < 0 || static_cast<std::uint64_t>(v) >= ops.NameCount) FailUnnamed(m, v);
        out_ += ops.Names[static_cast<std::size_t>(v)];
        return;
      }
      case TPlainKind::Set: {
        const auto bits = static_cast<std::uint64_t>(ops.Ordinal(at));
        if (ops.NameCount < 64 && (bits >> ops.NameCount) != 0)
          FailUnnamed(m, std::countr_zero(bits >> ops.NameCount) +
                             static_cast<std::int64_t>(ops.NameCount));
        std::vector<std::string_view> names;
        for (std::size_t i = 0; i < ops.NameCount && i < 64; ++i)
          if ((bits >> i) & 1) names.push_back(ops.Names[i]);
        AppendSet(out_, names, level, column_);
        return;
      }
      case TPlainKind::Binary: {
        const auto& bytes = *static_cast<const std::vector<std::byte>*>(at);
        AppendBinary(out_, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                     level);
        return;
      }
      case TPlainKind::List: {
        out_ += '(';
        const std::size_t n = ops.Count(at);
        for (std::size_t i = 0; i < n; ++i) {
          AppendBreak(out_, level + 1);
          column_ = Indent(level + 1);
          Value(m, *ops.Inner, ops.At(at, i), level + 1);
        }
        out_ += ')';
        return;
      }
      default:
        return;  // the kinds Entry writes itself
    }
  }

  // UTF-8 as its UTF-16 units, Windows-1252 as its bytes' units. Most
  // strings are short and all quotable, and so ASCII: one scan for both.
  void String(std::string_view s, bool windows1252, int level, const TPlainMember* member) {
    if (s.size() <= kLinePart && AllQuotable(s.data(), s.size())) {
      AppendQuoted(out_, s.data(), s.data() + s.size());  // '' for an empty one
      return;
    }
    if (windows1252 || IsAscii(s)) {
      AppendString(out_, s, level);
      return;
    }
    const std::u16string units = rtl::Utf8ToUnicode(s);
    // Bytes that are no UTF-8 become U+FFFD, which reads back as other bytes.
    if (rtl::UnicodeToUtf8(units) != s) FailNotUtf8(*member);
    AppendString(out_, units, level);
  }

  TTextBuffer out_;
  std::map<std::pair<const TPlainType*, int>, THeads> heads_;
  std::string path_;        // the names of the nested structs an entry lies in, each with its "."
  std::size_t column_ = 0;  // where the value being written starts on its line
  const TPlainType* owner_ = nullptr;  // the struct whose member is being written
  const void* kept_ = nullptr;         // the TKeptEntries of the block or item being written
};

}  // namespace

std::string WritePlain(const TPlainType& type, const void* object, std::string_view objectName) {
  std::string text;
  TPlainWriter(text).Root(type, object, objectName);
  return text;
}

}  // namespace objecttext
