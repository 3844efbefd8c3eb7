// Reading a described plain type: a sink of the grammar that applies each
// entry to the member of that name, fed by the parser as it goes through
// the text or by a walk over a parsed tree, with the failures, messages and
// places of reading a component.
#include <objecttext/plain.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <objecttext/kept.h>
#include <objecttext/parser.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/tree.h>

#include "objecttext/capture.h"
#include "objecttext/grammar.h"
#include "objecttext/plainlines.h"
#include "objecttext/plainvalues.h"
#include "objecttext/propertyvalues.h"
#include "objecttext/treedepth.h"

namespace objecttext {
namespace {

using detail::InvalidValue;

// A failure of a name of an entry's path rather than of its value, placed
// at the entry's name: a name the struct does not have, or a path through a
// member that is no struct (one that was, before its type changed). A
// policy may pass either over.
struct TNameFailure {
  rtl::EReadError Failure;
};

[[noreturn]] void FailPath() {
  throw TNameFailure{rtl::EReadError(std::string(rtl::msg::InvalidPropertyPath))};
}
[[noreturn]] void FailUnknown(std::string_view name) {
  throw TNameFailure{rtl::EReadError(rtl::Format(rtl::msg::UnknownProperty, {name}))};
}

// Whether a member of these ops takes a collection value (< item ... >).
bool TakesItems(const TPlainOps& ops) {
  switch (ops.Kind) {
    case TPlainKind::Collection:
    case TPlainKind::Pointer:
    case TPlainKind::Map:
      return true;
    case TPlainKind::Optional:
      return ops.Inner->Kind == TPlainKind::Struct;
    default:
      return false;
  }
}

// A path that goes on, as rest, through a member of these ops, which is no
// struct. One that takes items holds an object without members of its own,
// as the component path's collections do, so the next name is unknown.
[[noreturn]] void FailThrough(const TPlainOps& ops, std::string_view rest) {
  if (TakesItems(ops)) FailUnknown(rest.substr(0, rest.find('.')));
  FailPath();
}

using detail::JoinPath;
using detail::TEntryValue;
using TForm = detail::TEntryValue::TForm;

int FindName(const TPlainOps& ops, std::string_view name) {
  for (std::size_t i = 0; i < ops.NameCount; ++i)
    if (rtl::SameText(ops.Names[i], name)) return static_cast<int>(i);
  return -1;
}

// A value into the member of type ops at at (m gives the options), as
// reading a component's property takes it: a value as the text's grammar
// read it and a tree's value alike. Collections arrive item by item (the
// sink's OpenCollection); a value of that kind here is refused.
void Store(const TPlainMember& m, const TPlainOps& ops, void* at, const TEntryValue& v) {
  switch (ops.Kind) {
    case TPlainKind::String: {
      auto& s = *static_cast<std::string*>(at);
      if (v.Form == TForm::Ansi)
        detail::AssignAnsi(s, v.Ansi, m.Windows1252);
      else if (v.Is(TValueKind::String))
        s = m.Windows1252 ? detail::AnsiOf(v.Tree->Units()) : detail::Utf8Of(v.Tree->Units());
      else
        InvalidValue();
      return;
    }
    case TPlainKind::Int32: {
      std::int32_t number = 0;
      if (!v.Int32Of(number)) InvalidValue();
      detail::SetPlainInteger(ops, at, number);
      return;
    }
    case TPlainKind::Int64: {
      std::int64_t number = 0;
      if (!v.IntegerOf(number)) InvalidValue();
      detail::SetPlainInteger(ops, at, number);
      return;
    }
    case TPlainKind::Bool:
      if (!v.Is(TValueKind::True) && !v.Is(TValueKind::False)) InvalidValue();
      *static_cast<bool*>(at) = v.Is(TValueKind::True);
      return;
    case TPlainKind::Double: {
      TExtended number;
      std::int64_t whole = 0;
      if (v.ExtendedOf(number)) *static_cast<double*>(at) = detail::PlainDouble(number, m.Form);
      // A whole double is written without a point.
      else if (v.IntegerOf(whole))
        *static_cast<double*>(at) = static_cast<double>(whole);
      else
        InvalidValue();
      return;
    }
    case TPlainKind::Single: {
      TExtended number;
      if (v.Is(TValueKind::Single))
        *static_cast<float*>(at) = v.Tree->SingleValue();
      else if (v.ExtendedOf(number))
        *static_cast<float*>(at) = detail::PlainSingle(number, m.Form);
      else
        InvalidValue();
      return;
    }
    case TPlainKind::Enum: {
      if (!v.Is(TValueKind::Ident)) InvalidValue();
      const int found = FindName(ops, v.Tree->Name());
      if (found < 0) InvalidValue();
      ops.SetOrdinal(at, found);
      return;
    }
    case TPlainKind::Set: {
      if (!v.Is(TValueKind::Set)) InvalidValue();
      std::uint64_t bits = 0;
      for (const std::string& element : v.Tree->Names()) {
        const int found = FindName(ops, element);
        if (found < 0) InvalidValue();
        bits |= std::uint64_t{1} << found;
      }
      ops.SetOrdinal(at, static_cast<std::int64_t>(bits));
      return;
    }
    case TPlainKind::Binary: {
      if (!v.Is(TValueKind::Binary)) InvalidValue();
      const std::vector<std::uint8_t>& bytes = v.Tree->Bytes();
      auto& out = *static_cast<std::vector<std::byte>*>(at);
      out.resize(bytes.size());
      std::transform(bytes.begin(), bytes.end(), out.begin(),
                     [](std::uint8_t b) { return static_cast<std::byte>(b); });
      return;
    }
    case TPlainKind::List: {
      if (!v.Is(TValueKind::List)) InvalidValue();
      const std::vector<TObjectTextValue>& values = v.Tree->Values();
      if (ops.Fixed != 0) {
        // An array takes a list of its own size, element by element.
        if (values.size() != ops.Fixed) InvalidValue();
        for (std::size_t i = 0; i < values.size(); ++i)
          Store(m, *ops.Inner, const_cast<void*>(ops.At(at, i)), TEntryValue(values[i]));
        return;
      }
      ops.Clear(at);
      for (const TObjectTextValue& value : values)
        Store(m, *ops.Inner, ops.Append(at), TEntryValue(value));
      return;
    }
    case TPlainKind::Optional:
      if (ops.Inner->Kind == TPlainKind::Struct) InvalidValue();  // comes as a collection
      Store(m, *ops.Inner, ops.Append(at), v);
      return;
    default:
      // A struct takes dotted entries; collections, pointers and maps take
      // items.
      InvalidValue();
  }
}

// Where an entry's path leads: the member that its last name names, and
// that member's value. Fails for an unknown name, and for a path through
// anything but a nested struct.
struct TTarget {
  const TPlainMember* Member;
  const TPlainOps* Ops;
  void* At;
};

// A member by a name it had before; looked for only once no current name
// matched, so that an entry found by its current name pays nothing for it.
// Out of line, so that FindMember stays small enough to be inlined into
// Resolve: inline, reading the 1,000-point plain text took 3 % more
// instructions.
[[gnu::cold, gnu::noinline]] const TPlainMember* FindFormerMember(const TPlainType& type,
                                                                  std::string_view name,
                                                                  std::size_t& hint) {
  for (std::size_t i = 0; i < type.Count; ++i) {
    const TPlainMember& m = type.Members[i];
    for (std::size_t k = 0; k < m.FormerCount; ++k)
      if (rtl::SameText(m.FormerNames[k], name)) {
        hint = i + 1 == type.Count ? 0 : i + 1;
        return &m;
      }
  }
  return nullptr;
}

const TPlainMember* FindMember(const TPlainType& type, std::string_view name, std::size_t& hint) {
  // Entries mostly come in the order of the description: from the hint on,
  // round to it. A pointer steps from member to member: an index scaled by
  // the member's size at each step took 1.3 % more instructions.
  std::size_t i = hint;
  const TPlainMember* m = type.Members + i;
  for (std::size_t k = 0; k < type.Count; ++k) {
    ++i;
    if (rtl::SameText(m->Name, name)) {
      hint = i == type.Count ? 0 : i;
      return m;
    }
    ++m;
    if (i == type.Count) {
      i = 0;
      m = type.Members;
    }
  }
  return FindFormerMember(type, name, hint);
}

// The block's class: the struct's name, or one it had before.
bool NamesType(const TPlainType& type, std::string_view className) {
  if (rtl::SameText(className, type.Name)) return true;
  for (std::size_t k = 0; k < type.FormerCount; ++k)
    if (rtl::SameText(className, type.FormerNames[k])) return true;
  return false;
}

TTarget Resolve(const TPlainType& root, void* object, std::string_view path, std::size_t& hint) {
  const TPlainType* type = &root;
  std::size_t innerHint = 0;
  std::size_t* at = &hint;
  for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
    const std::string_view name = path.substr(0, dot);
    const TPlainMember* m = FindMember(*type, name, *at);
    if (!m) FailUnknown(name);
    if (m->Ops->Kind != TPlainKind::Struct) FailThrough(*m->Ops, path.substr(dot + 1));
    object = m->Address(object);
    type = m->Ops->Type();
    at = &innerHint;
    path.remove_prefix(dot + 1);
  }
  const TPlainMember* m = FindMember(*type, path, *at);
  if (!m) FailUnknown(path);
  return {m, m->Ops, m->Address(object)};
}

// The reading of one block into a plain object, step by step in text order,
// behind the policy layer (capture.h): a failure is kept, with the wrapping
// the enclosing entries give it, and what the options' policy passes over
// is a warning instead; under Keep, the block's or item's TKeptEntries
// member, when its struct has one, takes what was passed over.
class TPlainSink : public detail::TPassOver<TPlainSink> {
 public:
  TPlainSink(const TPlainType& type, void* object, const TReadOptions& options)
      : TPassOver(options), type_(type), object_(object) {}

  void Finish() { RethrowFailure(); }

  // The grammar's offer of the lines from an entry's name on: the short way
  // (plainlines.h) reads what it can into the innermost struct, and from
  // item to item of a collection of structs, when the steps go to this
  // reading and not to a part passed over or a map's item.
  detail::TTakenLines TakeLines(std::string_view rest) {
    detail::TLineRun run;
    run.At = rest.data();
    run.End = rest.data() + rest.size();
    while (Direct() && !frames_.empty()) {
      TFrame& frame = frames_.back();
      if (frame.Kind != TFrame::Struct) break;
      detail::ReadLines(PlanOf(*frame.Type), *frame.Type, frame.Object, frame.Hint, run);
      // A pointer's or an optional's one item stays with the grammar, which
      // refuses a second.
      const std::size_t n = frames_.size();
      if (n < 2 || frames_[n - 2].Kind != TFrame::Entry ||
          frames_[n - 2].Ops->Kind != TPlainKind::Collection || !detail::NextItem(run))
        break;
      NextItemFrame();
    }
    return run.Taken;
  }

 private:
  friend class TPassOver;

  bool OpenBlock(const detail::THeader& header) {
    if (!frames_.empty()) {
      // A plain type owns no components: a child block names a class that
      // this reading cannot make.
      FailStep(rtl::EClassNotFound(rtl::Format(rtl::msg::ClassNotFound, {header.ClassName})),
               header.At.ClassName,
               header.ObjectName.empty() ? header.ClassName : header.ObjectName, true);
      return false;
    }
    if (!NamesType(type_, header.ClassName)) {
      FailStep(
          rtl::EReadError(rtl::Format(rtl::msg::RootClassDiffers, {header.ClassName, type_.Name})),
          header.At.ClassName, {}, false);
      return false;
    }
    name_ = header.ObjectName.empty() ? std::string(type_.Name) : header.ObjectName;
    TFrame& block = frames_.emplace_back();
    block.Kind = TFrame::Struct;
    block.Type = &type_;
    block.Object = object_;
    block.Who = name_;
    // What this reading keeps replaces what an earlier one kept.
    if (Keeping()) DropKept();
    return true;
  }
  void CloseBlock() {}

  bool ApplyEntry(std::string_view key, const TEntryValue& value, const TEntryPlaces& at) {
    return Guard(key, at, [&] {
      const TTarget t = Target(key);
      Store(*t.Member, *t.Ops, t.At, value);
      TFrame& frame = frames_.back();
      if (frame.Kind == TFrame::MapItem && t.At == &key_)
        frame.Value = frame.Map->Insert(frame.Object, std::move(key_));
    });
  }

  // A collection value: items of a collection, a pointer's or an optional
  // struct's one item, or a map's items of Key and Value.
  bool OpenCollection(std::string_view key, const TEntryPlaces& at) {
    TFrame entry;
    entry.Kind = TFrame::Entry;
    entry.Name = std::string(key);
    entry.Place = at.Value;
    const bool begun = Guard(key, at, [&] {
      const TTarget t = Target(key);
      if (!TakesItems(*t.Ops)) InvalidValue();
      entry.Member = t.Member;
      entry.Ops = t.Ops;
      entry.Object = t.At;
      // The value read is the value: what the member held goes.
      t.Ops->Clear(t.At);
    });
    if (begun) frames_.push_back(std::move(entry));
    return begun;
  }

  void OpenItem() {
    TFrame& list = frames_.back();
    const std::size_t index = list.Items++;
    TFrame item;
    item.Index = index;
    const TPlainOps& ops = *list.Ops;
    if (ops.Kind == TPlainKind::Map) {
      item.Kind = TFrame::MapItem;
      item.Map = &ops;
      item.Object = list.Object;
      item.Member = list.Member;
    } else {
      // A pointer or an optional holds one item at most.
      if (ops.Kind != TPlainKind::Collection && index > 0) {
        FailStep(rtl::EReadError(std::string(rtl::msg::InvalidPropertyValue)), list.Place, {},
                 false);
        return;
      }
      item.Kind = TFrame::Struct;
      item.Type = ops.Kind == TPlainKind::Optional ? ops.Inner->Type() : ops.Type();
      item.Object = ops.Append(list.Object);
      item.Who = item.Type->Name;
    }
    frames_.push_back(std::move(item));
  }
  // The next item of a collection of structs in the frame of the one before,
  // as CloseItem and OpenItem would make it: only its index, object and
  // hint differ.
  void NextItemFrame() {
    TFrame& list = frames_[frames_.size() - 2];
    TFrame& item = frames_.back();
    assert(list.Ops->Kind == TPlainKind::Collection && item.Kind == TFrame::Struct);
    item.Index = list.Items++;
    item.Object = list.Ops->Append(list.Object);
    item.Hint = 0;
  }
  void CloseItem() { frames_.pop_back(); }
  void CloseCollection() { frames_.pop_back(); }

  struct TFrame {
    enum TKind { Struct, Entry, MapItem };
    TKind Kind = Struct;
    // Struct: a block or an item, whose entries go to its members.
    const TPlainType* Type = nullptr;
    void* Object = nullptr;  // Struct: the object; Entry: the member; MapItem: the map
    std::string_view Who;    // Struct: the name wrapped messages give it
    std::size_t Hint = 0;    // Struct: where the next member is looked for first
    // Entry: an entry whose value is a collection.
    std::string Name;
    const TPlainMember* Member = nullptr;
    const TPlainOps* Ops = nullptr;
    std::size_t Items = 0;
    TTokenPlace Place;
    // Item, MapItem: its index; MapItem: its value once the key came.
    std::size_t Index = 0;
    const TPlainOps* Map = nullptr;
    void* Value = nullptr;
  };

  // Where the entry name of the innermost open struct or map item leads.
  TTarget Target(std::string_view name) {
    TFrame& frame = frames_.back();
    if (frame.Kind == TFrame::MapItem) return MapTarget(frame, name);
    return Resolve(*frame.Type, frame.Object, name, frame.Hint);
  }

  // A map's item holds Key, then Value: the key makes the entry that the
  // value (or the value's dotted entries, for a struct) goes into.
  TTarget MapTarget(TFrame& item, std::string_view name) {
    static constexpr TPlainOps kKey{TPlainKind::String};
    static constexpr TPlainMember kKeyMember{"Key", &kKey, nullptr};
    if (rtl::SameText(name, "Key")) {
      key_.clear();
      return {&kKeyMember, &kKey, &key_};
    }
    const std::string_view head = name.substr(0, name.find('.'));
    if (!rtl::SameText(head, "Value")) FailUnknown(head);
    if (!item.Value) FailUnknown(head);
    const TPlainOps& inner = *item.Map->Inner;
    if (head.size() == name.size()) return {item.Member, &inner, item.Value};
    if (inner.Kind != TPlainKind::Struct) FailThrough(inner, name.substr(head.size() + 1));
    std::size_t hint = 0;
    return Resolve(*inner.Type(), item.Value, name.substr(head.size() + 1), hint);
  }

  // Runs an entry's body; true when it succeeded. A failure is kept,
  // placed at the entry's name or value, unless the policy passes it over
  // (a name the struct does not have, a path through a member that is no
  // struct, a value of the wrong kind): then it is a warning.
  template <class Body>
  bool Guard(std::string_view name, const TEntryPlaces& at, Body&& body) {
    try {
      body();
      return true;
    } catch (TNameFailure& f) {
      Caught(f.Failure, true, at.Name, name, true);
    } catch (rtl::Exception& e) {
      Caught(e, e.ClassName() == "EReadError" && e.Message() == rtl::msg::InvalidPropertyValue,
             at.Value, name, true);
    }
    return false;
  }

  // The failure of a block or an item rather than of an entry, placed at
  // token: a warning when passable and the policy passes it over.
  template <class E>
  void FailStep(E failure, TTokenPlace token, std::string_view step, bool passable) {
    try {
      throw std::move(failure);
    } catch (rtl::Exception& e) {
      Caught(e, passable, token, step, false);
    }
  }

  // A failure being handled, placed at token: a warning when the policy
  // passes it over, else the reading's failure.
  void Caught(rtl::Exception& e, bool passable, TTokenPlace token, std::string_view step,
              bool entry) {
    if (passable && Passing()) {
      if (options_.Warnings) Warn(Locate(e, token, step, entry));
      return;
    }
    Keep(e, Locate(e, token, step, entry));
    frames_.clear();
  }

  // Under Keep, the TKeptEntries member of the innermost open block or item,
  // when its struct has one; a map's item keeps nothing.
  TKeptEntries* KeptHere() const {
    if (frames_.empty()) return nullptr;
    const TFrame& frame = frames_.back();
    if (frame.Kind != TFrame::Struct) return nullptr;
    for (std::size_t i = 0; i < frame.Type->Count; ++i) {
      const TPlainMember& m = frame.Type->Members[i];
      if (m.Ops->Kind == TPlainKind::Kept)
        return static_cast<TKeptEntries*>(m.Address(frame.Object));
    }
    return nullptr;
  }
  void DropKept() {
    if (TKeptEntries* kept = KeptHere()) *kept = {};
  }

  // The one failure of the reading: wrapped by the entry it failed in (when
  // entry) and by every entry with a collection value around it, placed at
  // token, its path that of the open frames and then step.
  detail::TLocated Locate(const rtl::Exception& e, TTokenPlace token, std::string_view step,
                          bool entry) const {
    std::string message = e.Message();
    bool wrapped = entry;
    if (entry) message = Wrapped(frames_.size(), step, message);
    for (std::size_t i = frames_.size(); i-- > 0;) {
      if (frames_[i].Kind != TFrame::Entry) continue;
      message = Wrapped(i, frames_[i].Name, message);
      wrapped = true;
    }
    rtl::TTextPlace place;
    place.Line = token.Line;
    place.Column = token.Column;
    place.Cause = e.Message();
    std::string path;
    for (std::size_t i = 1; i < frames_.size(); ++i) {
      const TFrame& frame = frames_[i];
      if (frame.Kind == TFrame::Entry)
        path = JoinPath(std::move(path), frame.Name);
      else
        path += detail::IndexStep(static_cast<std::int64_t>(frame.Index));
    }
    place.Path = JoinPath(std::move(path), step);
    return {std::move(message), std::move(place), wrapped};
  }

  // "Error reading %s%s%s: %s" of the entry name in the struct or map item
  // that the frames before end hold: a block by its object name or its
  // type's, an item by its type's, a map's item by the map's name.
  std::string Wrapped(std::size_t end, std::string_view name, const std::string& inner) const {
    std::string_view who = name_;
    for (std::size_t i = end; i-- > 0;) {
      const TFrame& frame = frames_[i];
      if (frame.Kind == TFrame::Struct) {
        who = frame.Who;
        break;
      }
      if (frame.Kind == TFrame::MapItem) {
        who = frame.Member->Name;
        break;
      }
    }
    return rtl::Format(rtl::msg::ErrorReading, {who, ".", name, inner});
  }

  // The short way's plan of each struct type met, made once per reading.
  const detail::TLinePlan& PlanOf(const TPlainType& type) {
    if (&type == lastType_) return *lastPlan_;
    auto found = std::find_if(plans_.begin(), plans_.end(),
                              [&](const auto& plan) { return plan.first == &type; });
    if (found == plans_.end()) {
      plans_.emplace_back(&type, std::make_unique<detail::TLinePlan>(type));
      found = plans_.end() - 1;
    }
    lastType_ = &type;
    lastPlan_ = found->second.get();
    return *lastPlan_;
  }

  const TPlainType& type_;
  void* object_;
  std::vector<std::pair<const TPlainType*, std::unique_ptr<detail::TLinePlan>>> plans_;
  const TPlainType* lastType_ = nullptr;
  const detail::TLinePlan* lastPlan_ = nullptr;
  std::string name_;  // the root's: its object name, else its type's name
  std::vector<TFrame> frames_;
  std::string key_;  // a map item's key, until its entry is made
};

}  // namespace

void ReadPlain(std::string_view text, const TPlainType& type, void* object,
               const TReadOptions& options) {
  TPlainSink sink(type, object, options);
  detail::TParser parser(text);
  parser.Run(sink);
  sink.Finish();
}

void detail::ReadPlainPieces(TTextSource& source, const TPlainType& type, void* object,
                             const TReadOptions& options) {
  TPlainSink sink(type, object, options);
  detail::TParser parser(source);
  parser.Run(sink);
  sink.Finish();
}

void ReadPlain(const TObjectTextNode& node, const TPlainType& type, void* object,
               const TReadOptions& options) {
  if (options.Unknown != TUnknownPolicy::Fail && detail::NestsDeeper(node, MaxNestingDepth))
    throw rtl::EReadError(rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}));
  TPlainSink sink(type, object, options);
  detail::FeedBlock(sink, node, true);
  sink.Finish();
}

}  // namespace objecttext
