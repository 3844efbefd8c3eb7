// Reading components: the reading sink the grammar drives (or a walk over a
// parsed tree), its blocks, collections and items, and the places of its
// failures; what a value does to a property is propertyapply.h's.
#include <objecttext/reader.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <objecttext/kept.h>
#include <objecttext/parser.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/exceptions.h>
#include <objecttext/rtl/format.h>
#include <objecttext/rtl/messages.h>
#include <objecttext/rtl/registry.h>

#include "objecttext/capture.h"
#include "objecttext/grammar.h"
#include "objecttext/propertyapply.h"
#include "objecttext/propertytable.h"
#include "objecttext/treedepth.h"

namespace objecttext {

// The one place that sets a component's loading and reading marks.
class detail::TReadingMarks {
 public:
  static void SetLoading(rtl::TComponent& component, bool loading = true) noexcept {
    component.SetLoading(loading);
  }
  static void SetReading(rtl::TComponent& component, bool reading) noexcept {
    component.SetReading(reading);
  }
};

namespace {

using detail::BeginCollectionValue;
using detail::EndUpdateQuietly;
using detail::ErrorReadingMessage;
using detail::IsNameFailure;
using detail::PlaceThrough;
using detail::TEntryValue;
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

using detail::InvalidValue;

// Whether text is what pattern, with one "%s", makes of some argument.
bool Matches(std::string_view pattern, std::string_view text) {
  const std::size_t hole = pattern.find("%s");
  const std::string_view head = pattern.substr(0, hole);
  const std::string_view tail = pattern.substr(hole + 2);
  return text.size() > head.size() + tail.size() && text.substr(0, head.size()) == head &&
         text.substr(text.size() - tail.size()) == tail;
}

// The failure's own message, before the entries it passed through wrapped it.
const std::string& CauseOf(const rtl::Exception& e) {
  return e.Place() && !e.Place()->Cause.empty() ? e.Place()->Cause : e.Message();
}

// What a reading may pass over, as its policy says: where a failure arose.
enum class TTolerate : std::uint8_t {
  None,   // the root's header, a list's Update, Loaded: always a failure
  Entry,  // an entry: an unknown property, a path through a property that
          // holds no object, or a value of the wrong kind
  Child,  // a child block's header: an unknown class
};

bool IsUnknown(const rtl::Exception& e, TTolerate where) {
  const std::string& cause = CauseOf(e);
  switch (where) {
    case TTolerate::Entry:
      return e.ClassName() == "EReadError" &&
             (cause == rtl::msg::InvalidPropertyValue || cause == rtl::msg::InvalidPropertyPath ||
              Matches(rtl::msg::UnknownProperty, cause));
    case TTolerate::Child:
      return e.ClassName() == "EClassNotFound" && Matches(rtl::msg::ClassNotFound, cause);
    case TTolerate::None:
      break;
  }
  return false;
}

using detail::JoinPath;

// A registered component class, or EClassNotFound with the name as written.
const rtl::TClassInfo& ComponentClass(const std::string& name) {
  const rtl::TClassInfo* cls = rtl::GetClass(name);
  if (!cls || !cls->IsComponentClass() || !cls->CreateComponent)
    throw rtl::EClassNotFound(rtl::Format(rtl::msg::ClassNotFound, {name}));
  return *cls;
}

// Whether a header's class name is cls's, now or by a name it had before.
bool NamesClass(const rtl::TClassInfo& cls, std::string_view className) {
  if (rtl::SameText(className, cls.Name)) return true;
  for (const std::string& former : cls.FormerNames)
    if (rtl::SameText(className, former)) return true;
  return false;
}

// The token of an entry's failure: its name when a name of its path failed,
// else its value.
auto EntryToken(const TEntryPlaces& at) {
  return [&at](const rtl::Exception& e) { return IsNameFailure(e) ? at.Name : at.Value; };
}

// The reading of one block, step by step in text order, fed either by the
// parser as it goes through the text (so that no tree of the whole text is
// ever held) or by a walk over a parsed tree. A failure of the reading is
// kept, with the wrapping that the enclosing entries give it; whatever comes
// after it is only parsed, so that a syntax error further on still wins, as
// when the whole block is parsed first. It is the grammar's sink (see
// grammar.h) with the numbers and strings handed over as they are.
class TReadingSink : public detail::TPassOver<TReadingSink> {
 public:
  // Reads into a new root, or into the caller's root when one is given; a
  // new root of class wanted or a class derived from it when that is given.
  explicit TReadingSink(const TReadOptions& options, TComponent* existing = nullptr,
                        const rtl::TClassInfo* wanted = nullptr)
      : TPassOver(options), existing_(existing), wanted_(wanted) {}
  TReadingSink(const TReadingSink&) = delete;
  TReadingSink& operator=(const TReadingSink&) = delete;
  ~TReadingSink() {
    Unwind();
    if (!finished_) Abandon();
  }

  // What the reading made, once the parser is done with the text.
  std::unique_ptr<TComponent> Finish() {
    RethrowFailure();  // the destructor abandons the reading
    // A Loaded that fails abandons the reading too, as any failure does.
    for (TComponent* component : context_.Created) component->Loaded();
    finished_ = true;
    return std::move(root_);
  }

  // Whether a tree's collection values come item by item: a policy may pass
  // over a part of one, as it does of the text's.
  bool Piecewise() const noexcept { return Passing(); }

 private:
  friend class TPassOver;

  bool OpenBlock(const detail::THeader& header) {
    const bool root = frames_.empty();
    // Until the class is settled a failure is the class name's; after it,
    // the object name's.
    bool classSettled = false;
    auto where = [&](const rtl::Exception&) {
      return classSettled ? header.At.ObjectName : header.At.ClassName;
    };
    // A child's own failures name it in the path; the root is no step of it.
    return Guard(
        where,
        root                        ? std::string_view()
        : header.ObjectName.empty() ? header.ClassName
                                    : header.ObjectName,
        [&] {
          if (root)
            BeginRoot(header.ObjectName, header.ClassName, classSettled);
          else
            BeginChild(header.Kind, header.ObjectName, header.ClassName, classSettled);
        },
        root ? TTolerate::None : TTolerate::Child);
  }

  void CloseBlock() {
    TFrame& block = frames_.back();
    if (frames_.size() == 1) {
      TReadingMarks::SetReading(*block.Component, false);
    } else {
      TReadingMarks::SetReading(*block.Component, block.WasReading);
      // The frame keeps a child it made until both lists hold it: should
      // either fail to grow, it is freed once, by the frame.
      context_.Add(block.Component);
      if (block.Made) {
        children_.push_back(block.Component);
        block.Made.release();
      }
    }
    frames_.pop_back();
  }

  // An entry: applied to the innermost instance, through its class's table.
  bool ApplyEntry(std::string_view key, const TEntryValue& value, const TEntryPlaces& at) {
    TFrame& frame = frames_.back();
    return Guard(
        EntryToken(at), {}, [&] { detail::ApplyEntry(*frame.Instance, *frame.Table, key, value); },
        TTolerate::Entry);
  }

  bool OpenCollection(std::string_view name, const TEntryPlaces& at) {
    TPersistent& instance = *frames_.back().Instance;
    frames_.emplace_back(TFrame::Entry, &instance);
    frames_.back().Name = name;
    const bool begun = Guard(
        EntryToken(at), {},
        [&] {
          rtl::TCollection& list = BeginCollectionValue(instance, name);
          try {
            TFrame& frame = frames_.emplace_back(TFrame::List, nullptr);
            frame.Collection = &list;
            frame.At = at.Value;
          } catch (...) {
            EndUpdateQuietly(list);
            throw;
          }
        },
        TTolerate::Entry);
    // Passed over: the entry's items go to a capture.
    if (!begun && !Failed()) frames_.pop_back();
    return begun;
  }

  void CloseItem() { frames_.pop_back(); }

  // The list's Update, told here, fails as the collection entry.
  void CloseCollection() {
    rtl::TCollection& list = *frames_.back().Collection;
    const TTokenPlace at = frames_.back().At;
    frames_.pop_back();  // the list: its changes are told once, below, even should that fail
    Guard([at](const rtl::Exception&) { return at; }, {}, [&] { list.EndUpdate(); });
    if (!Failed()) frames_.pop_back();  // the entry
  }

  // What the innermost open object passes over, under Keep.
  TKeptEntries* KeptHere() { return &detail::KeepFor(*frames_.back().Instance); }

  // Add runs the item class's constructor: a failure of it is the collection
  // entry's, placed at its value, as reading the tree's collection value
  // gives it.
  void OpenItem() {
    Guard([at = frames_.back().At](const rtl::Exception&) { return at; }, {},
          [&] {
            TFrame& list = frames_.back();
            // An empty value keeps what the list holds; any item replaces it all.
            if (!list.Cleared) {
              list.Cleared = true;
              list.Collection->Clear();
            }
            rtl::TCollectionItem* made = list.Collection->Add();
            TPropertyTable& table = TableOf(made->ClassType());
            frames_.emplace_back(TFrame::Item, made).Table = &table;
          });
  }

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
    TTokenPlace At;                          // List: the value's "<"
    bool Cleared = false;                    // List: an item has come
  };

  void BeginRoot(const std::string& objectName, const std::string& className, bool& classSettled) {
    // The root's kind and child position are not consulted.
    TComponent* root = existing_;
    if (root) {
      // The caller's root takes a text of its own class; the caller's name
      // stays unless the header gives one.
      if (!NamesClass(root->ClassType(), className))
        throw rtl::EReadError(
            rtl::Format(rtl::msg::RootClassDiffers, {className, root->ClassName()}));
      classSettled = true;
      if (!objectName.empty()) root->SetName(objectName);
      // What this reading keeps replaces what an earlier one kept.
      if (options_.Unknown == TUnknownPolicy::Keep) DropKeptEntries(*root);
    } else {
      const rtl::TClassInfo& cls = ComponentClass(className);
      if (wanted_ && !cls.InheritsFrom(*wanted_))
        throw rtl::EReadError(rtl::Format(rtl::msg::RootClassDiffers, {className, wanted_->Name}));
      classSettled = true;
      root_.reset(cls.CreateComponent(nullptr));
      root = root_.get();
      root->SetName(objectName);
    }
    TReadingMarks::SetLoading(*root);
    TReadingMarks::SetReading(*root, true);
    context_.Root = root;
    context_.Add(root);
    PushBlock(root, nullptr, root);
  }

  // A reading that did not finish: a new root goes with everything in it; the
  // caller's root loses the children the reading made and its marks.
  void Abandon() noexcept {
    root_.reset();
    if (!existing_) return;
    for (auto child = children_.rbegin(); child != children_.rend(); ++child) delete *child;
    TReadingMarks::SetReading(*existing_, false);
    TReadingMarks::SetLoading(*existing_, false);
  }

  // A child block: every child, at any depth, belongs to the root; until its
  // block is complete the frame's unique_ptr frees it (and so takes it off the
  // root's list) on failure. ancestorOwner is the component of the innermost
  // enclosing inline block, or the root: inherited blocks look their names up
  // among what it owns, and do not compare its class.
  void BeginChild(TNodeKind kind, const std::string& objectName, const std::string& className,
                  bool& classSettled) {
    TComponent* ancestorOwner = frames_.back().AncestorOwner;
    const rtl::TClassInfo& cls = ComponentClass(className);
    classSettled = true;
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
    // The table first: should making it fail, no frame stands without its
    // component.
    TPropertyTable& table = TableOf(component->ClassType());
    TFrame& block = frames_.emplace_back(TFrame::Block, component);
    block.Table = &table;
    block.Component = component;
    block.Made = std::move(made);
    block.AncestorOwner = ancestorOwner;
    block.WasReading = component->IsReading();
    TReadingMarks::SetReading(*component, true);
  }

  // The object path that the open frames stand for: child components by
  // name (class name when unnamed), entries, item indexes; the root is not
  // named. Built only for a failure.
  std::string FramesPath() const {
    std::string path;
    for (std::size_t i = 1; i < frames_.size(); ++i) {
      const TFrame& frame = frames_[i];
      switch (frame.Kind) {
        case TFrame::Block:
          path = JoinPath(std::move(path), frame.Component->Name().empty()
                                               ? frame.Component->ClassName()
                                               : frame.Component->Name());
          break;
        case TFrame::Entry:
          path = JoinPath(std::move(path), frame.Name);
          break;
        case TFrame::List:
          break;
        case TFrame::Item:  // the item just added, last in the list of the frame before
          path += detail::IndexStep(frames_[i - 1].Collection->Count() - 1);
          break;
      }
    }
    return path;
  }

  // Runs one step; true when it succeeded. A failure is kept placed at
  // where(failure), its token; one that the policy lets the reading pass
  // over, as `tolerate` says where it arose, is a warning instead.
  template <class Where, class Step>
  bool Guard(Where&& where, std::string_view step, Step&& body,
             TTolerate tolerate = TTolerate::None) {
    try {
      body();
      return true;
    } catch (rtl::Exception& e) {
      Caught(e, where(e), step, tolerate);
      return false;
    }
  }

  // The failure being handled: a warning when the policy passes it over,
  // else the reading's failure, and the open steps let go. Out of the way
  // of the steps that succeed.
  [[gnu::cold, gnu::noinline]] void Caught(rtl::Exception& e, TTokenPlace token,
                                           std::string_view step, TTolerate tolerate) {
    if (Passing() && IsUnknown(e, tolerate)) {
      if (options_.Warnings) Warn(Locate(e, token, step));
      return;
    }
    Keep(e, Locate(e, token, step));
    Unwind();
  }

  // A failure's message and place as the reading reports it: wrapped by
  // every entry it is inside, as the failure would come out of the nested
  // calls of the tree's reading, and placed at token (none for a tree), its
  // path that of the open frames, then step, then its own.
  detail::TLocated Locate(const rtl::Exception& e, TTokenPlace token, std::string_view step) const {
    detail::TLocated at{e.Message(), PlaceThrough({}, e)};
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
      if (frame->Kind == TFrame::Entry) {
        at.Message = ErrorReadingMessage(*frame->Instance, frame->Name, at.Message);
        at.Wrapped = true;
      }
    }
    at.Place.Path = JoinPath(JoinPath(FramesPath(), step), at.Place.Path);
    at.Place.Line = token.Line;
    at.Place.Column = token.Column;
    return at;
  }

  // Lets go of the open steps, innermost first: lists tell their changes,
  // children not yet complete are freed.
  // What a list's Update throws here is dropped: the failure that ends the
  // reading comes first.
  void Unwind() noexcept {
    while (!frames_.empty()) {
      TFrame& frame = frames_.back();
      if (frame.Kind == TFrame::List) EndUpdateQuietly(*frame.Collection);
      // A component that outlives the reading (the caller's root, one an
      // inherited block found) leaves it as it came.
      if (frame.Kind == TFrame::Block)
        TReadingMarks::SetReading(*frame.Component, frame.WasReading);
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
  TComponent* existing_;               // the caller's root, or null
  const rtl::TClassInfo* wanted_;      // what a new root must be, or null for any class
  std::unique_ptr<TComponent> root_;   // before frames_, which may free children it owns
  std::vector<TComponent*> children_;  // completed children this reading made
  bool finished_ = false;
  TReadContext context_;
  std::vector<TFrame> frames_;
};

// A tree read, kept by the caller (Node const) or handed over.
template <class Node>
std::unique_ptr<TComponent> ReadNode(Node& node, const TReadOptions& options) {
  // Code may build a tree deeper than parsing allows and the walks below can
  // go: it is refused first, as parsing would refuse its text.
  if (detail::NestsDeeper(node, MaxNestingDepth))
    throw rtl::EReadError(rtl::Format(rtl::msg::NestingTooDeep, {std::int64_t{MaxNestingDepth}}));
  // Naming lock first; the registry takes its own lock inside.
  std::lock_guard naming(rtl::NamingLock());
  TReadingSink sink(options);
  detail::FeedBlock(sink, node, sink.Piecewise());
  return sink.Finish();
}

// Parses and reads from a source or a whole text, into a new root or into
// the caller's root when one is given.
template <class Text>
std::unique_ptr<TComponent> ParseAndRead(Text& text, const TReadOptions& options,
                                         TComponent* existing = nullptr,
                                         const rtl::TClassInfo* wanted = nullptr) {
  // Naming lock first; the registry takes its own lock inside.
  std::lock_guard naming(rtl::NamingLock());
  TReadingSink sink(options, existing, wanted);
  detail::TParser parser(text);
  parser.Run(sink);
  return sink.Finish();
}

}  // namespace

std::unique_ptr<TComponent> ReadObjectText(TTextSource& source, const TReadOptions& options) {
  return ParseAndRead(source, options);
}

std::unique_ptr<TComponent> ReadObjectText(std::string_view text, const TReadOptions& options) {
  return ParseAndRead(text, options);
}

void ReadObjectText(TTextSource& source, TComponent& root, const TReadOptions& options) {
  ParseAndRead(source, options, &root);
}

std::unique_ptr<TComponent> ReadObjectText(TTextSource& source, const rtl::TClassInfo& cls,
                                           const TReadOptions& options) {
  return ParseAndRead(source, options, nullptr, &cls);
}

std::unique_ptr<TComponent> ReadObjectText(std::string_view text, const rtl::TClassInfo& cls,
                                           const TReadOptions& options) {
  return ParseAndRead(text, options, nullptr, &cls);
}

std::unique_ptr<TComponent> ReadObjectTextNode(const TObjectTextNode& node,
                                               const TReadOptions& options) {
  return ReadNode(node, options);
}

std::unique_ptr<TComponent> ReadObjectTextNode(TObjectTextNode&& node,
                                               const TReadOptions& options) {
  return ReadNode(node, options);
}

}  // namespace objecttext
