// Reading a described plain type: a sink of the grammar that applies each
// entry to the member of that name, fed by the parser as it goes through
// the text or by a walk over a parsed tree, with the failures, messages and
// places of reading a component.
#include <objecttext/plain.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
#include "objecttext/plainvalues.h"
#include "objecttext/propertyvalues.h"
#include "objecttext/treedepth.h"

namespace objecttext {
namespace {

[[noreturn]] void InvalidValue() {
  throw rtl::EReadError(std::string(rtl::msg::InvalidPropertyValue));
}

// A failure of a name of an entry's path rather than of its value: placed
// at the entry's name. Unknown: a name the struct does not have, which a
// policy may pass over.
struct TNameFailure {
  rtl::EReadError Failure;
  bool Unknown = false;
};

[[noreturn]] void FailName(std::string message) {
  throw TNameFailure{rtl::EReadError(std::move(message))};
}
[[noreturn]] void FailUnknown(std::string_view name) {
  throw TNameFailure{rtl::EReadError(rtl::Format(rtl::msg::UnknownProperty, {name})), true};
}

// Object paths: steps joined by ".", item indexes joined directly.
std::string JoinPath(std::string path, std::string_view inner) {
  if (inner.empty()) return path;
  if (!path.empty() && inner.front() != '[') path += '.';
  path += inner;
  return path;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// A string as the text's Windows-1252 bytes, into a member.
void StoreAnsi(const TPlainMember& m, const TPlainOps& ops, void* at, std::string_view ansi) {
  if (ops.Kind != TPlainKind::String) InvalidValue();
  auto& s = *static_cast<std::string*>(at);
  if (m.Windows1252 || IsAscii(ansi))
    s.assign(ansi);
  else
    s = rtl::AnsiToUtf8(ansi);
}

int FindName(const TPlainOps& ops, std::string_view name) {
  for (std::size_t i = 0; i < ops.NameCount; ++i)
    if (rtl::SameText(ops.Names[i], name)) return static_cast<int>(i);
  return -1;
}

// A value into the member of type ops at at (m gives the options), as
// reading a component's property takes it. Collections arrive item by item
// (the sink's BeginCollection); a value of that kind here is refused.
void Store(const TPlainMember& m, const TPlainOps& ops, void* at, const TObjectTextValue& v) {
  switch (ops.Kind) {
    case TPlainKind::String:
      if (v.Kind() != TValueKind::String) InvalidValue();
      *static_cast<std::string*>(at) =
          m.Windows1252 ? detail::AnsiOf(v.Units()) : detail::Utf8Of(v.Units());
      return;
    case TPlainKind::Int32:
      if (v.Kind() != TValueKind::Integer) InvalidValue();
      detail::SetPlainInteger(ops, at, v.Int());
      return;
    case TPlainKind::Int64:
      if (v.Kind() != TValueKind::Integer && v.Kind() != TValueKind::Int64) InvalidValue();
      detail::SetPlainInteger(ops, at, v.Int());
      return;
    case TPlainKind::Bool:
      if (v.Kind() != TValueKind::True && v.Kind() != TValueKind::False) InvalidValue();
      *static_cast<bool*>(at) = v.Kind() == TValueKind::True;
      return;
    case TPlainKind::Double:
      if (v.Kind() == TValueKind::Extended)
        *static_cast<double*>(at) = detail::PlainDouble(v.ExtendedValue(), m.Form);
      // A whole double is written without a point.
      else if (v.Kind() == TValueKind::Integer || v.Kind() == TValueKind::Int64)
        *static_cast<double*>(at) = static_cast<double>(v.Int());
      else
        InvalidValue();
      return;
    case TPlainKind::Single:
      if (v.Kind() == TValueKind::Single)
        *static_cast<float*>(at) = v.SingleValue();
      else if (v.Kind() == TValueKind::Extended)
        *static_cast<float*>(at) = detail::PlainSingle(v.ExtendedValue(), m.Form);
      else
        InvalidValue();
      return;
    case TPlainKind::Enum: {
      if (v.Kind() != TValueKind::Ident) InvalidValue();
      const int found = FindName(ops, v.Name());
      if (found < 0) InvalidValue();
      ops.SetOrdinal(at, found);
      return;
    }
    case TPlainKind::Set: {
      if (v.Kind() != TValueKind::Set) InvalidValue();
      std::uint64_t bits = 0;
      for (const std::string& element : v.Names()) {
        const int found = FindName(ops, element);
        if (found < 0) InvalidValue();
        bits |= std::uint64_t{1} << found;
      }
      ops.SetOrdinal(at, static_cast<std::int64_t>(bits));
      return;
    }
    case TPlainKind::Binary: {
      if (v.Kind() != TValueKind::Binary) InvalidValue();
      const std::vector<std::uint8_t>& bytes = v.Bytes();
      auto& out = *static_cast<std::vector<std::byte>*>(at);
      out.resize(bytes.size());
      std::transform(bytes.begin(), bytes.end(), out.begin(),
                     [](std::uint8_t b) { return static_cast<std::byte>(b); });
      return;
    }
    case TPlainKind::List: {
      if (v.Kind() != TValueKind::List) InvalidValue();
      const std::vector<TObjectTextValue>& values = v.Values();
      if (ops.Fixed != 0) {
        // An array takes a list of its own size, element by element.
        if (values.size() != ops.Fixed) InvalidValue();
        for (std::size_t i = 0; i < values.size(); ++i)
          Store(m, *ops.Inner, const_cast<void*>(ops.At(at, i)), values[i]);
        return;
      }
      ops.Clear(at);
      for (const TObjectTextValue& value : values) Store(m, *ops.Inner, ops.Append(at), value);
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
    if (m->Ops->Kind != TPlainKind::Struct) FailName(std::string(rtl::msg::InvalidPropertyPath));
    object = m->Address(object);
    type = m->Ops->Type();
    at = &innerHint;
    path.remove_prefix(dot + 1);
  }
  const TPlainMember* m = FindMember(*type, path, *at);
  if (!m) FailUnknown(path);
  return {m, m->Ops, m->Address(object)};
}

// The reading of one block into a plain object, step by step in text order.
// A failure is kept, with the wrapping the enclosing entries give it, and
// whatever comes after it is only parsed, so that a syntax error further on
// still wins. What the options' policy passes over is a warning instead, and
// a part passed over (a collection entry, a child block) goes to a capture
// until it ends; under Keep, the block's or item's TKeptEntries member, when
// its struct has one, takes what was passed over.
class TPlainSink {
 public:
  TPlainSink(const TPlainType& type, void* object, const TReadOptions& options)
      : type_(type), object_(object), options_(options) {}

  void Finish() {
    if (failure_) std::rethrow_exception(failure_);
  }
  bool Failed() const noexcept { return failure_ != nullptr; }

  void BeginBlock(detail::THeader& header) {
    BeginBlock(header.Kind, header.ObjectName, header.ClassName, header.At, header.ChildPos);
  }
  void BeginBlock(TNodeKind kind, const std::string& objectName, const std::string& className,
                  const THeaderPlaces& at, std::optional<std::int32_t> childPos) {
    if (diverted_)
      return Divert(
          [&](detail::TCapture& c) { c.BeginBlock(kind, objectName, className, childPos); });
    if (!frames_.empty()) {
      // A plain type owns no components: a child block names a class that
      // this reading cannot make.
      const std::string& step = objectName.empty() ? className : objectName;
      rtl::EClassNotFound e(rtl::Format(rtl::msg::ClassNotFound, {className}));
      if (Passing()) {
        Warn(e, at.ClassName, step, false);
        BeginCapture(kind, objectName, className, childPos);
        return;
      }
      Fail(std::move(e), at.ClassName, step, false);
      return;
    }
    if (!NamesType(type_, className)) {
      Fail(rtl::EReadError(rtl::Format(rtl::msg::RootClassDiffers, {className, type_.Name})),
           at.ClassName, {}, false);
      return;
    }
    name_ = objectName.empty() ? std::string(type_.Name) : objectName;
    TFrame& block = frames_.emplace_back();
    block.Kind = TFrame::Struct;
    block.Type = &type_;
    block.Object = object_;
    block.Who = name_;
    // What this reading keeps replaces what an earlier one kept.
    if (options_.Unknown == TUnknownPolicy::Keep) DropKept();
  }
  void EndEntries() {
    if (capture_) capture_->EndEntries();
  }
  void EndBlock() {
    if (diverted_)
      return Divert([&](detail::TCapture& c) {
        if (c.EndBlock()) EndCapture();
      });
  }

  void Entry(std::string_view key, detail::TEntryValue& value, const TEntryPlaces& at) {
    switch (value.Form) {
      case detail::TEntryValue::TForm::Ansi:
        return ViewEntry(key, value.Ansi, at);
      case detail::TEntryValue::TForm::Integer:
        return IntegerEntry(key, value.Integer, at);
      case detail::TEntryValue::TForm::Extended:
        return ExtendedEntry(key, value.Extended, at);
      case detail::TEntryValue::TForm::Tree:
        return TreeEntry(key, value.Take(), at);
    }
  }
  void TreeEntry(std::string_view name, TObjectTextValue&& value, const TEntryPlaces& at) {
    if (diverted_)
      return Divert([&](detail::TCapture& c) { c.Entry(std::string(name), std::move(value)); });
    if (Apply(name, at, [&](const TTarget& t) { Store(*t.Member, *t.Ops, t.At, value); }))
      KeepEntry(name, [&] { return std::move(value); });
  }
  void ViewEntry(std::string_view name, std::string_view ansi, const TEntryPlaces& at) {
    if (diverted_)
      return Divert([&](detail::TCapture& c) {
        c.Entry(std::string(name), TObjectTextValue::AnsiString(ansi));
      });
    if (Apply(name, at, [&](const TTarget& t) {
          const TPlainOps* ops = t.Ops;
          void* place = t.At;
          if (ops->Kind == TPlainKind::Optional && ops->Inner->Kind == TPlainKind::String) {
            place = ops->Append(place);
            ops = ops->Inner;
          }
          StoreAnsi(*t.Member, *ops, place, ansi);
        }))
      KeepEntry(name, [&] { return TObjectTextValue::AnsiString(ansi); });
  }
  void IntegerEntry(std::string_view name, std::int64_t number, const TEntryPlaces& at) {
    if (diverted_)
      return Divert([&](detail::TCapture& c) {
        c.Entry(std::string(name), TObjectTextValue::IntegerOf(number));
      });
    if (Apply(name, at, [&](const TTarget& t) {
          switch (t.Ops->Kind) {
            case TPlainKind::Int32:
              if (number < INT32_MIN || number > INT32_MAX) InvalidValue();
              detail::SetPlainInteger(*t.Ops, t.At, number);
              return;
            case TPlainKind::Int64:
              detail::SetPlainInteger(*t.Ops, t.At, number);
              return;
            case TPlainKind::Double:
              *static_cast<double*>(t.At) = static_cast<double>(number);
              return;
            default:
              Store(*t.Member, *t.Ops, t.At, TObjectTextValue::IntegerOf(number));
          }
        }))
      KeepEntry(name, [&] { return TObjectTextValue::IntegerOf(number); });
  }
  void ExtendedEntry(std::string_view name, const TExtended& number, const TEntryPlaces& at) {
    if (diverted_)
      return Divert([&](detail::TCapture& c) {
        c.Entry(std::string(name), TObjectTextValue::Extended(number));
      });
    if (Apply(name, at, [&](const TTarget& t) {
          if (t.Ops->Kind == TPlainKind::Double)
            *static_cast<double*>(t.At) = detail::PlainDouble(number, t.Member->Form);
          else
            Store(*t.Member, *t.Ops, t.At, TObjectTextValue::Extended(number));
        }))
      KeepEntry(name, [&] { return TObjectTextValue::Extended(number); });
  }

  // A collection value: items of a collection, a pointer's or an optional
  // struct's one item, or a map's items of Key and Value.
  void BeginCollection(std::string_view name, const TEntryPlaces& at) {
    if (diverted_)
      return Divert([&](detail::TCapture& c) { c.BeginCollection(std::string(name)); });
    TFrame entry;
    entry.Kind = TFrame::Entry;
    entry.Name = std::string(name);
    entry.Place = at.Value;
    if (Guarded(name, at, [&] {
          const TTarget t = Target(name);
          switch (t.Ops->Kind) {
            case TPlainKind::Collection:
            case TPlainKind::Pointer:
            case TPlainKind::Map:
              break;
            case TPlainKind::Optional:
              if (t.Ops->Inner->Kind == TPlainKind::Struct) break;
              [[fallthrough]];
            default:
              InvalidValue();
          }
          entry.Member = t.Member;
          entry.Ops = t.Ops;
          entry.Object = t.At;
          // The value read is the value: what the member held goes.
          t.Ops->Clear(t.At);
        }) != TOutcome::Done) {
      // Passed over: the entry's items go to a capture.
      if (!failure_) BeginCapture(std::string(name));
      return;
    }
    frames_.push_back(std::move(entry));
  }

  // The item index is not consulted, but kept with an item passed over.
  void BeginItem(std::optional<std::int32_t> index) {
    if (diverted_) return Divert([&](detail::TCapture& c) { c.BeginItem(index); });
    OpenItem();
  }
  void EndItem() {
    if (diverted_) return Divert([&](detail::TCapture& c) { c.EndItem(); });
    frames_.pop_back();
  }
  void EndCollection() {
    if (diverted_)
      return Divert([&](detail::TCapture& c) {
        if (c.EndCollection()) EndCapture();
      });
    frames_.pop_back();
  }

 private:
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
        KeepAt(rtl::EReadError(std::string(rtl::msg::InvalidPropertyValue)), list.Place, {});
        return;
      }
      item.Kind = TFrame::Struct;
      item.Type = ops.Kind == TPlainKind::Optional ? ops.Inner->Type() : ops.Type();
      item.Object = ops.Append(list.Object);
      item.Who = item.Type->Name;
    }
    frames_.push_back(std::move(item));
  }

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
    if (inner.Kind != TPlainKind::Struct) FailName(std::string(rtl::msg::InvalidPropertyPath));
    std::size_t hint = 0;
    return Resolve(*inner.Type(), item.Value, name.substr(head.size() + 1), hint);
  }

  // True when the entry was passed over, for its caller to keep.
  template <class Step>
  bool Apply(std::string_view name, const TEntryPlaces& at, Step&& step) {
    return Guarded(name, at, [&] {
             const TTarget t = Target(name);
             step(t);
             TFrame& frame = frames_.back();
             if (frame.Kind == TFrame::MapItem && t.At == &key_)
               frame.Value = frame.Map->Insert(frame.Object, std::move(key_));
           }) == TOutcome::Passed;
  }

  // Runs body for the entry name; a failure is kept, placed at the entry's
  // name or value, unless the policy passes it over (an unknown name, a
  // value of the wrong kind): then it is a warning.
  enum class TOutcome : std::uint8_t { Done, Failed, Passed };
  template <class Body>
  TOutcome Guarded(std::string_view name, const TEntryPlaces& at, Body&& body) {
    try {
      body();
      return TOutcome::Done;
    } catch (TNameFailure& f) {
      return Caught(f.Failure, f.Unknown, at.Name, name);
    } catch (rtl::Exception& e) {
      return Caught(e,
                    e.ClassName() == "EReadError" && e.Message() == rtl::msg::InvalidPropertyValue,
                    at.Value, name);
    }
  }

  // An entry's failure, placed at token: a warning when the policy passes
  // it over, else the reading's failure.
  [[gnu::cold, gnu::noinline]] TOutcome Caught(rtl::Exception& e, bool passable, TTokenPlace token,
                                               std::string_view step) {
    if (passable && Passing()) {
      Warn(e, token, step, true);
      return TOutcome::Passed;
    }
    Fail(e, token, step, true);
    return TOutcome::Failed;
  }

  bool Passing() const noexcept { return options_.Unknown != TUnknownPolicy::Fail; }

  // Hands a step of a part passed over to its capture; after a failure,
  // drops it. Out of line, so that the steps read as they always were.
  template <class Step>
  [[gnu::cold, gnu::noinline]] void Divert(Step&& step) {
    if (capture_) step(*capture_);
  }

  // A part passed over: its steps go to a capture until it ends.
  template <class... Args>
  [[gnu::cold, gnu::noinline]] void BeginCapture(const Args&... begin) {
    capture_ = std::make_unique<detail::TCapture>(begin...);
    diverted_ = true;
  }
  [[gnu::cold, gnu::noinline]] void EndCapture() {
    const bool entry = capture_->IsEntry();
    TObjectTextNode part = capture_->Take();
    capture_.reset();
    diverted_ = false;
    TKeptEntries* kept = KeptHere();
    if (!kept) return;
    if (entry)
      kept->Properties.push_back(std::move(part.Properties.front()));
    else
      kept->Children.push_back(std::move(part));
  }

  // Keeps an entry passed over, as value() makes it.
  template <class Value>
  [[gnu::cold, gnu::noinline]] void KeepEntry(std::string_view name, Value&& value) {
    if (TKeptEntries* kept = KeptHere()) kept->Properties.emplace_back(std::string(name), value());
  }

  // Under Keep, the TKeptEntries member of the innermost open block or item,
  // when its struct has one; a map's item keeps nothing.
  TKeptEntries* KeptHere() const {
    if (options_.Unknown != TUnknownPolicy::Keep || frames_.empty()) return nullptr;
    const TFrame& frame = frames_.back();
    if (frame.Kind != TFrame::Struct) return nullptr;
    for (std::size_t i = 0; i < frame.Type->Count; ++i) {
      const TPlainMember& m = frame.Type->Members[i];
      if (m.Ops->Kind == TPlainKind::Kept)
        return static_cast<TKeptEntries*>(m.Address(frame.Object));
    }
    return nullptr;
  }
  [[gnu::cold, gnu::noinline]] void DropKept() {
    if (TKeptEntries* kept = KeptHere()) *kept = {};
  }

  // The one failure of the reading: wrapped by the entry it failed in (when
  // entry) and by every entry with a collection value around it, placed at
  // token, its path that of the open frames and then step.
  struct TLocated {
    std::string Message;
    rtl::TTextPlace Place;
    bool Wrapped = false;
  };
  TLocated Locate(const rtl::Exception& e, TTokenPlace token, std::string_view step,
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
        path.append(1, '[').append(std::to_string(frame.Index)).append(1, ']');
    }
    place.Path = JoinPath(std::move(path), step);
    return {std::move(message), std::move(place), wrapped};
  }

  // Reports the failure being handled as a warning; the reading goes on.
  [[gnu::cold, gnu::noinline]] void Warn(const rtl::Exception& e, TTokenPlace token,
                                         std::string_view step, bool entry) {
    if (!options_.Warnings) return;
    TLocated at = Locate(e, token, step, entry);
    TReadWarning& warning = options_.Warnings->emplace_back();
    warning.Message = std::move(at.Message);
    warning.Line = at.Place.Line;
    warning.Column = at.Place.Column;
    warning.Path = std::move(at.Place.Path);
  }

  template <class E>
  [[gnu::cold]] void Fail(E&& e, TTokenPlace token, std::string_view step, bool entry) {
    TLocated at = Locate(e, token, step, entry);
    std::string message = std::move(at.Message);
    rtl::TTextPlace place = std::move(at.Place);
    const bool wrapped = at.Wrapped;
    const bool placed = place.Line > 0 || !place.Path.empty();
    diverted_ = true;
    capture_.reset();
    if (wrapped) {
      rtl::EReadError failure(std::move(message));
      if (placed) failure.SetPlace(std::move(place));
      failure_ = std::make_exception_ptr(std::move(failure));
    } else {
      std::decay_t<E> failure(std::forward<E>(e));
      if (placed) failure.SetPlace(std::move(place));
      failure_ = std::make_exception_ptr(std::move(failure));
    }
    frames_.clear();
  }
  void KeepAt(rtl::EReadError e, TTokenPlace token, std::string_view step) {
    Fail(std::move(e), token, step, false);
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

  const TPlainType& type_;
  void* object_;
  std::string name_;  // the root's: its object name, else its type's name
  std::vector<TFrame> frames_;
  std::string key_;  // a map item's key, until its entry is made
  std::exception_ptr failure_;
  bool diverted_ = false;  // failed, or passing a part over
  const TReadOptions& options_;
  std::unique_ptr<detail::TCapture> capture_;  // the part being passed over
};

// Hands a parsed block to the sink as the parser would have: entries in
// order, a collection value item by item, child blocks whole.
void FeedEntries(TPlainSink& sink, const std::vector<TObjectTextProperty>& entries);

void FeedEntry(TPlainSink& sink, const TObjectTextProperty& entry) {
  if (entry.Value.Kind() != TValueKind::Collection) {
    detail::TEntryValue value(entry.Value);
    sink.Entry(entry.Name, value, {});
    return;
  }
  sink.BeginCollection(entry.Name, {});
  for (const TObjectTextItem& item : entry.Value.Items()) {
    if (sink.Failed()) return;
    sink.BeginItem(item.Index);
    FeedEntries(sink, item.Properties);
    sink.EndItem();
  }
  sink.EndCollection();
}

void FeedEntries(TPlainSink& sink, const std::vector<TObjectTextProperty>& entries) {
  for (const TObjectTextProperty& entry : entries) {
    if (sink.Failed()) return;
    FeedEntry(sink, entry);
  }
}

// The parser bounds how deep a text's blocks nest; a tree's child blocks are
// walked only when a policy passes them over, after its depth is checked.
void FeedBlock(TPlainSink& sink, const TObjectTextNode& node) {
  sink.BeginBlock(node.Kind, node.ObjectName, node.ClassName, {}, node.ChildPos);
  FeedEntries(sink, node.Properties);
  if (sink.Failed()) return;
  sink.EndEntries();
  for (const TObjectTextNode& child : node.Children) {
    if (sink.Failed()) return;
    FeedBlock(sink, child);
  }
  sink.EndBlock();
}

}  // namespace

void ReadPlain(std::string_view text, const TPlainType& type, void* object,
               const TReadOptions& options) {
  TPlainSink sink(type, object, options);
  detail::TParser parser(text);
  parser.Run(sink);
  sink.Finish();
}

void ReadPlain(const TObjectTextNode& node, const TPlainType& type, void* object,
               const TReadOptions& options) {
  if (options.Unknown != TUnknownPolicy::Fail && detail::NestsDeeper(node, MaxNestingDepth))
    throw rtl::EReadError(rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}));
  TPlainSink sink(type, object, options);
  FeedBlock(sink, node);
  sink.Finish();
}

}  // namespace objecttext
