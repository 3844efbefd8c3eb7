#include <objecttext/reader.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <objecttext/parser.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/codepage.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/rtl/registry.h>

#include "objecttext/grammar.h"
#include "objecttext/propertytable.h"

namespace objecttext {

// The one place that sets a component's loading and reading marks.
class detail::TReadingMarks {
 public:
  static void SetLoading(rtl::TComponent& component) noexcept { component.SetLoading(); }
  static void SetReading(rtl::TComponent& component, bool reading) noexcept {
    component.SetReading(reading);
  }
};

namespace {

using detail::TPropertyTable;
using detail::TReadingMarks;

using rtl::TComponent;
using rtl::TPersistent;

// What one reading shares between the root and every child block.
struct TReadContext {
  TComponent* Root = nullptr;
  // In the order in which their entries and child blocks were completed, the
  // root first; each told once when loading ends.
  std::vector<TComponent*> Created;
  std::unordered_set<TComponent*> Known;

  void Add(TComponent* component) {
    if (Known.insert(component).second) Created.push_back(component);
  }
};

// One reading serves two callers: one that keeps its tree (Consume false, the
// tree is const) and one that hands it over (Consume true). The second frees
// each part of the tree as soon as it has been applied, so that the tree
// shrinks while the objects grow and the peak stays near the tree alone.
template <bool Consume, class T>
using TTreePart = std::conditional_t<Consume, T, const T>;

// Frees a part of the tree that has been applied; a kept tree stays whole.
template <bool Consume, class T>
void Release(TTreePart<Consume, T>& part) {
  if constexpr (Consume) part = T{};
}

[[noreturn]] void InvalidValue() {
  throw rtl::EReadError(std::string(rtl::msg::InvalidPropertyValue));
}

// A registered component class, or EClassNotFound with the name as written.
const rtl::TClassInfo& ComponentClass(const std::string& name) {
  const rtl::TClassInfo* cls = rtl::GetClass(name);
  if (!cls || !cls->IsComponentClass() || !cls->CreateComponent)
    throw rtl::EClassNotFound(rtl::Format(rtl::msg::ClassNotFound, {name}));
  return *cls;
}

// Nearest double of an extended value; one whose nearest double would be an
// infinity overflows.
double ToDouble(const TExtended& value) {
  const double d = value.ToDouble();
  if (std::isinf(d)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return d;
}

template <bool Consume>
void ApplyProperty(TPersistent& instance, const std::string& name,
                   TTreePart<Consume, TObjectTextValue>& value);

template <bool Consume>
void ReadCollection(rtl::TCollection& list,
                    TTreePart<Consume, std::vector<TObjectTextItem>>& items) {
  if (!list.ItemClass().CreateItem) InvalidValue();
  list.BeginUpdate();
  try {
    // An empty value keeps what the list holds; any item replaces it all.
    if (!items.empty()) list.Clear();
    for (TTreePart<Consume, TObjectTextItem>& item : items) {
      rtl::TCollectionItem* made = list.Add();  // the item index is not consulted
      for (TTreePart<Consume, TObjectTextProperty>& entry : item.Properties)
        ApplyProperty<Consume>(*made, entry.Name, entry.Value);
      // Emptied in order, so nothing is erased; the shells go with the value.
      Release<Consume, TObjectTextItem>(item);
    }
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

// An integer value for prop: an integer property takes one that fits 32
// bits; a double property takes any, since a whole double below 10^15 is
// written without a point and could not come back otherwise.
void ApplyInteger(TPersistent& object, const rtl::TPropInfo& prop, std::int64_t v) {
  if (prop.Kind == rtl::TPropKind::Integer && v >= INT32_MIN && v <= INT32_MAX)
    prop.SetInteger(object, static_cast<std::int32_t>(v));
  else if (prop.Kind == rtl::TPropKind::Double)
    prop.SetDouble(object, static_cast<double>(v));
  else
    InvalidValue();
}

// A float value without suffix for prop: only a double property takes one.
void ApplyExtended(TPersistent& object, const rtl::TPropInfo& prop, const TExtended& v) {
  if (prop.Kind != rtl::TPropKind::Double) InvalidValue();
  prop.SetDouble(object, ToDouble(v));
}

template <bool Consume>
void ApplyValue(TPersistent& object, const rtl::TPropInfo& prop,
                TTreePart<Consume, TObjectTextValue>& value) {
  switch (value.Kind()) {
    case TValueKind::Integer:
    case TValueKind::Int64:
      ApplyInteger(object, prop, value.Int());
      return;
    case TValueKind::Extended:
      ApplyExtended(object, prop, value.ExtendedValue());
      return;
    case TValueKind::String:
      if (prop.Kind != rtl::TPropKind::String) InvalidValue();
      prop.SetString(object, rtl::UnicodeToAnsi(value.Str()));
      return;
    case TValueKind::Collection: {
      // nil, an identifier, True, False or Null would point the property at
      // another list or at none; the property must keep the list its owner
      // made, so these are refused like every other value that is no
      // collection.
      rtl::TCollection* list =
          prop.Kind == rtl::TPropKind::Collection ? prop.GetCollection(object) : nullptr;
      if (!list) InvalidValue();
      ReadCollection<Consume>(*list, value.Items());
      return;
    }
    default:
      InvalidValue();
  }
}

// Where an entry's path leads: the object that holds its last name and that
// name's published property, or no property for the design position's two
// names on a component. Fails for an unknown name and for a path that goes
// through anything but a collection.
struct TPathEnd {
  TPersistent* Object;
  const rtl::TPropInfo* Prop;
  std::string_view Name;
};

TPathEnd ResolvePath(TPersistent& instance, std::string_view path) {
  TPersistent* current = &instance;
  for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
    std::string_view name = path.substr(0, dot);
    const rtl::TPropInfo* prop = current->ClassType().FindProperty(name);
    if (!prop) throw rtl::EReadError(rtl::Format(rtl::msg::UnknownProperty, {name}));
    TPersistent* next =
        prop->Kind == rtl::TPropKind::Collection ? prop->GetCollection(*current) : nullptr;
    if (!next) throw rtl::EReadError(std::string(rtl::msg::InvalidPropertyPath));
    current = next;
    path.remove_prefix(dot + 1);
  }
  if (const rtl::TPropInfo* prop = current->ClassType().FindProperty(path))
    return {current, prop, path};
  // The design position travels as two unpublished integer properties.
  if (dynamic_cast<TComponent*>(current) &&
      (rtl::SameText(path, "Left") || rtl::SameText(path, "Top")))
    return {current, nullptr, path};
  throw rtl::EReadError(rtl::Format(rtl::msg::UnknownProperty, {path}));
}

// Applies the path's value; failures come out unwrapped.
template <bool Consume>
void ApplyPath(TPersistent& instance, std::string_view path,
               TTreePart<Consume, TObjectTextValue>& value) {
  const TPathEnd end = ResolvePath(instance, path);
  if (end.Prop) {
    ApplyValue<Consume>(*end.Object, *end.Prop, value);
    return;
  }
  if (value.Kind() != TValueKind::Integer) InvalidValue();
  auto* component = static_cast<TComponent*>(end.Object);
  auto position = static_cast<std::int32_t>(value.Int());
  if (rtl::SameText(end.Name, "Left"))
    component->SetDesignLeft(position);
  else
    component->SetDesignTop(position);
}

// The list that an entry with a collection value fills, held back from
// telling its changes until EndUpdate; the checks of ApplyValue and
// ReadCollection, made before any item is known.
rtl::TCollection& BeginCollectionValue(TPersistent& instance, std::string_view path) {
  const TPathEnd end = ResolvePath(instance, path);
  if (!end.Prop || end.Prop->Kind != rtl::TPropKind::Collection) InvalidValue();
  rtl::TCollection* list = end.Prop->GetCollection(*end.Object);
  if (!list || !list->ItemClass().CreateItem) InvalidValue();
  list->BeginUpdate();
  return *list;
}

// "Error reading %s%s%s: %s" for a failure of the entry name on instance.
std::string ErrorReadingMessage(const TPersistent& instance, std::string_view name,
                                std::string_view message) {
  const auto* component = dynamic_cast<const TComponent*>(&instance);
  const std::string& who =
      component && !component->Name().empty() ? component->Name() : instance.ClassName();
  return rtl::Format(rtl::msg::ErrorReading, {who, ".", name, message});
}

// Runs step, a failure of it wrapped as the failure of the entry name on
// instance.
template <class Step>
void Wrapped(const TPersistent& instance, std::string_view name, Step&& step) {
  try {
    step();
  } catch (const rtl::Exception& e) {
    throw rtl::EReadError(ErrorReadingMessage(instance, name, e.Message()));
  }
}

template <bool Consume>
void ApplyProperty(TPersistent& instance, const std::string& name,
                   TTreePart<Consume, TObjectTextValue>& value) {
  Wrapped(instance, name, [&] { ApplyPath<Consume>(instance, name, value); });
  Release<Consume, TObjectTextValue>(value);
}

// ApplyProperty for a string value already in the code page: only a string
// property takes one.
void ApplyString(TPersistent& instance, const std::string& name, std::string&& ansi) {
  Wrapped(instance, name, [&] {
    const TPathEnd end = ResolvePath(instance, name);
    if (!end.Prop || end.Prop->Kind != rtl::TPropKind::String) InvalidValue();
    end.Prop->SetString(*end.Object, std::move(ansi));
  });
}

// The reading of one block, step by step in text order, fed either by the
// parser as it goes through the text (so that no tree of the whole text is
// ever held) or by a walk over a parsed tree. A failure of the reading is
// kept, with the wrapping that the enclosing entries give it; whatever comes
// after it is only parsed, so that a syntax error further on still wins, as
// when the whole block is parsed first. It is the grammar's sink (see
// grammar.h) with the numbers and strings handed over as they are.
class TReadingSink {
 public:
  static constexpr bool kAnsiStrings = true;
  static constexpr bool kPlainNumbers = true;

  TReadingSink() = default;
  TReadingSink(const TReadingSink&) = delete;
  TReadingSink& operator=(const TReadingSink&) = delete;
  ~TReadingSink() { Unwind(); }

  // What the reading made, once the parser is done with the text.
  std::unique_ptr<TComponent> Finish() {
    if (failure_) {
      root_.reset();
      std::rethrow_exception(failure_);
    }
    for (TComponent* component : context_.Created) component->Loaded();
    return std::move(root_);
  }

  void BeginBlock(detail::THeader& header) {
    BeginBlock(header.Kind, header.ObjectName, header.ClassName);
  }
  void BeginBlock(TNodeKind kind, const std::string& objectName, const std::string& className) {
    if (failure_) return;
    Guard([&] {
      if (frames_.empty())
        BeginRoot(objectName, className);
      else
        BeginChild(kind, objectName, className);
    });
  }

  void EndEntries() {}

  void EndBlock() {
    if (failure_) return;
    TFrame& block = frames_.back();
    if (frames_.size() == 1) {
      TReadingMarks::SetReading(*root_, false);
    } else {
      TReadingMarks::SetReading(*block.Component, block.WasReading);
      context_.Add(block.Made ? block.Made.release() : block.Component);
    }
    frames_.pop_back();
  }

  // Each kind of entry is applied straight to the property of that name in
  // the instance's class when there is one; any other name (a path, the
  // design position, an unknown name) takes the way that resolves paths.
  void Entry(const std::string& name, TObjectTextValue&& value) {
    if (failure_) return;
    TPersistent& instance = *frames_.back().Instance;
    if (const rtl::TPropInfo* prop = frames_.back().Table->Find(name))
      Guard([&] { Wrapped(instance, name, [&] { ApplyValue<true>(instance, *prop, value); }); });
    else
      EntryByPath(instance, name, std::move(value));
  }

  void IntegerEntry(const std::string& name, std::int64_t number) {
    if (failure_) return;
    TPersistent& instance = *frames_.back().Instance;
    if (const rtl::TPropInfo* prop = frames_.back().Table->Find(name))
      Guard([&] { Wrapped(instance, name, [&] { ApplyInteger(instance, *prop, number); }); });
    else
      EntryByPath(instance, name, TObjectTextValue::IntegerOf(number));
  }

  void ExtendedEntry(const std::string& name, const TExtended& number) {
    if (failure_) return;
    TPersistent& instance = *frames_.back().Instance;
    if (const rtl::TPropInfo* prop = frames_.back().Table->Find(name))
      Guard([&] { Wrapped(instance, name, [&] { ApplyExtended(instance, *prop, number); }); });
    else
      EntryByPath(instance, name, TObjectTextValue::Extended(number));
  }

  void StringEntry(const std::string& name, std::string&& ansi) {
    if (failure_) return;
    TPersistent& instance = *frames_.back().Instance;
    if (const rtl::TPropInfo* prop = frames_.back().Table->Find(name)) {
      Guard([&] {
        Wrapped(instance, name, [&] {
          if (prop->Kind != rtl::TPropKind::String) InvalidValue();
          prop->SetString(instance, std::move(ansi));
        });
      });
    } else {
      Guard([&] { ApplyString(instance, name, std::move(ansi)); });
    }
  }

  // An entry of a tree that the caller keeps: applied without taking it.
  void KeptEntry(const std::string& name, const TObjectTextValue& value) {
    if (failure_) return;
    TPersistent& instance = *frames_.back().Instance;
    Guard([&] { ApplyProperty<false>(instance, name, value); });
  }

  bool Failed() const noexcept { return failure_ != nullptr; }

  void BeginCollection(const std::string& name) {
    if (failure_) return;
    TPersistent& instance = *frames_.back().Instance;
    frames_.emplace_back(TFrame::Entry, &instance);
    frames_.back().Name = name;
    Guard([&] {
      rtl::TCollection& list = BeginCollectionValue(instance, name);
      frames_.emplace_back(TFrame::List, nullptr);
      frames_.back().Collection = &list;
    });
  }

  // The item index is not consulted.
  void BeginItem(std::optional<std::int32_t> /*index*/) {
    if (failure_) return;
    TFrame& list = frames_.back();
    // An empty value keeps what the list holds; any item replaces it all.
    if (!list.Cleared) list.Collection->Clear();
    list.Cleared = true;
    rtl::TCollectionItem* made = list.Collection->Add();
    frames_.emplace_back(TFrame::Item, made).Table = &TableOf(made->ClassType());
  }

  void EndItem() {
    if (failure_) return;
    frames_.pop_back();
  }

  void EndCollection() {
    if (failure_) return;
    frames_.back().Collection->EndUpdate();
    frames_.pop_back();  // the list
    frames_.pop_back();  // the entry
  }

 private:
  struct TFrame {
    enum TKind { Block, Entry, List, Item };
    TFrame(TKind kind, TPersistent* instance) : Kind(kind), Instance(instance) {}

    TKind Kind;
    TPersistent* Instance;             // what entries inside apply to: a block's component, an item
    TPropertyTable* Table = nullptr;   // Block, Item: of the instance's class
    TComponent* Component = nullptr;   // Block
    std::unique_ptr<TComponent> Made;  // Block: a child made for it, until complete
    TComponent* AncestorOwner = nullptr;     // Block: where inherited blocks look names up
    bool WasReading = false;                 // Block
    std::string Name;                        // Entry: the path as written
    rtl::TCollection* Collection = nullptr;  // List
    bool Cleared = false;                    // List: an item has come
  };

  void BeginRoot(const std::string& objectName, const std::string& className) {
    // The root's kind and child position are not consulted.
    const rtl::TClassInfo& cls = ComponentClass(className);
    root_.reset(cls.CreateComponent(nullptr));
    root_->SetName(objectName);
    TReadingMarks::SetLoading(*root_);
    TReadingMarks::SetReading(*root_, true);
    context_.Root = root_.get();
    context_.Add(root_.get());
    PushBlock(root_.get(), nullptr, root_.get());
  }

  // A child block: every child, at any depth, belongs to the root; until its
  // block is complete the frame's unique_ptr frees it (and so takes it off the
  // root's list) on failure. ancestorOwner is the component of the innermost
  // enclosing inline block, or the root: inherited blocks look their names up
  // among what it owns, and do not compare its class.
  void BeginChild(TNodeKind kind, const std::string& objectName, const std::string& className) {
    TComponent* ancestorOwner = frames_.back().AncestorOwner;
    const rtl::TClassInfo& cls = ComponentClass(className);
    if (kind == TNodeKind::Inherited) {
      TComponent* found = ancestorOwner->FindComponent(objectName);
      if (!found) throw rtl::EReadError(rtl::Format(rtl::msg::AncestorNotFound, {objectName}));
      PushBlock(found, nullptr, ancestorOwner);
      return;
    }
    std::unique_ptr<TComponent> made(cls.CreateComponent(context_.Root));
    TReadingMarks::SetLoading(*made);
    made->SetName(objectName);
    TComponent* component = made.get();
    PushBlock(component, std::move(made), kind == TNodeKind::Inline ? component : ancestorOwner);
  }

  void PushBlock(TComponent* component, std::unique_ptr<TComponent> made,
                 TComponent* ancestorOwner) {
    TFrame& block = frames_.emplace_back(TFrame::Block, component);
    block.Table = &TableOf(component->ClassType());
    block.Component = component;
    block.Made = std::move(made);
    block.AncestorOwner = ancestorOwner;
    block.WasReading = component->IsReading();
    TReadingMarks::SetReading(*component, true);
  }

  void EntryByPath(TPersistent& instance, const std::string& name, TObjectTextValue&& value) {
    Guard([&] { ApplyProperty<true>(instance, name, value); });
  }

  // Runs one step; its failure is wrapped by every entry it is inside, as
  // the failure would come out of the nested calls of the tree's reading.
  template <class Step>
  void Guard(Step&& step) {
    try {
      step();
    } catch (const rtl::Exception& e) {
      std::string message = e.Message();
      bool wrapped = false;
      for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        if (frame->Kind == TFrame::Entry) {
          message = ErrorReadingMessage(*frame->Instance, frame->Name, message);
          wrapped = true;
        }
      }
      Unwind();
      failure_ = wrapped ? std::make_exception_ptr(rtl::EReadError(std::move(message)))
                         : std::current_exception();
    }
  }

  // Lets go of the open steps, innermost first: lists tell their changes,
  // children not yet complete are freed.
  void Unwind() noexcept {
    while (!frames_.empty()) {
      if (frames_.back().Kind == TFrame::List) frames_.back().Collection->EndUpdate();
      frames_.pop_back();
    }
  }

  // The table of a class, made on its first use in this reading; mostly the
  // one asked for last is asked for again.
  TPropertyTable& TableOf(const rtl::TClassInfo& cls) {
    if (lastTable_ && lastTable_->Class() == &cls) return *lastTable_;
    for (TPropertyTable& t : tables_)
      if (t.Class() == &cls) return *(lastTable_ = &t);
    return *(lastTable_ = &tables_.emplace_back(cls));
  }

  std::deque<TPropertyTable> tables_;  // a deque: tables stay put as it grows
  TPropertyTable* lastTable_ = nullptr;
  std::unique_ptr<TComponent> root_;  // before frames_, which may free children it owns
  TReadContext context_;
  std::vector<TFrame> frames_;
  std::exception_ptr failure_;
};

// Hands a parsed block to the sink as the parser would have, entry by entry
// (a collection value whole) and child by child; a tree handed over is freed
// part by part as it goes, so that the tree and the objects made from it are
// not both whole at once. Nothing after a failure can fail first, so the
// walk stops there.
template <bool Consume>
void FeedBlock(TReadingSink& sink, TTreePart<Consume, TObjectTextNode>& node) {
  sink.BeginBlock(node.Kind, node.ObjectName, node.ClassName);
  for (TTreePart<Consume, TObjectTextProperty>& entry : node.Properties) {
    if (sink.Failed()) return;
    if constexpr (Consume)
      sink.Entry(entry.Name, std::move(entry.Value));
    else
      sink.KeptEntry(entry.Name, entry.Value);
  }
  Release<Consume, std::vector<TObjectTextProperty>>(node.Properties);
  for (TTreePart<Consume, TObjectTextNode>& child : node.Children) {
    if (sink.Failed()) return;
    FeedBlock<Consume>(sink, child);
    Release<Consume, TObjectTextNode>(child);
  }
  sink.EndBlock();
}

template <bool Consume>
std::unique_ptr<TComponent> ReadNode(TTreePart<Consume, TObjectTextNode>& node) {
  // Naming lock first; the registry takes its own lock inside.
  std::lock_guard naming(rtl::NamingLock());
  TReadingSink sink;
  FeedBlock<Consume>(sink, node);
  return sink.Finish();
}

// Parses and reads from a source or a whole text.
template <class Text>
std::unique_ptr<TComponent> ParseAndRead(Text& text) {
  // Naming lock first; the registry takes its own lock inside.
  std::lock_guard naming(rtl::NamingLock());
  TReadingSink sink;
  detail::TParser parser(text);
  parser.Run(sink);
  return sink.Finish();
}

}  // namespace

std::unique_ptr<TComponent> ReadObjectText(TTextSource& source) {
  return ParseAndRead(source);
}

std::unique_ptr<TComponent> ReadObjectText(std::string_view text) {
  return ParseAndRead(text);
}

std::unique_ptr<TComponent> ReadObjectTextNode(const TObjectTextNode& node) {
  return ReadNode<false>(node);
}

std::unique_ptr<TComponent> ReadObjectTextNode(TObjectTextNode&& node) {
  return ReadNode<true>(node);
}

void ApplyObjectTextProperty(TPersistent& instance, const TObjectTextProperty& property) {
  ApplyProperty<false>(instance, property.Name, property.Value);
}

}  // namespace objecttext
