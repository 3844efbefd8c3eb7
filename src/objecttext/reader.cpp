#include "objecttext/reader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "rtl/ascii.h"
#include "rtl/codepage.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/messages.h"
#include "rtl/registry.h"

namespace objecttext {
namespace {

using rtl::TComponent;
using rtl::TPersistent;

// What one reading shares between the root and every child block.
struct ReadContext {
  TComponent* root = nullptr;
  // In the order in which their entries and child blocks were completed, the
  // root first; each told once when loading ends.
  std::vector<TComponent*> created;
  std::unordered_set<TComponent*> known;

  void Add(TComponent* component) {
    if (known.insert(component).second) created.push_back(component);
  }
};

// One reading serves two callers: one that keeps its tree (Consume false, the
// tree is const) and one that hands it over (Consume true). The second frees
// each part of the tree as soon as it has been applied, so that the tree
// shrinks while the objects grow and the peak stays near the tree alone.
template <bool Consume, class T>
using TreePart = std::conditional_t<Consume, T, const T>;

// Frees a part of the tree that has been applied; a kept tree stays whole.
template <bool Consume, class T>
void Release(TreePart<Consume, T>& part) {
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
// infinity overflows. Checked before the conversion, which would otherwise
// leave the double's range.
double ToDouble(long double value) {
  static_assert(std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits &&
                std::numeric_limits<long double>::max_exponent >
                    std::numeric_limits<double>::max_exponent);
  // Halfway between the largest double and 2^1024: from here on (the tie
  // included, which goes to the even 2^1024) the nearest double is infinite.
  constexpr int kDigits = std::numeric_limits<double>::digits;  // 53
  static const long double kOverflow =
      std::ldexp(static_cast<long double>((std::uint64_t{1} << (kDigits + 1)) - 1),
                 std::numeric_limits<double>::max_exponent - kDigits - 1);
  if (std::isinf(value) || std::fabs(value) >= kOverflow)
    throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return static_cast<double>(value);
}

template <bool Consume>
void ApplyProperty(TPersistent& instance, TreePart<Consume, TObjectTextProperty>& property);

template <bool Consume>
void ReadCollection(rtl::TCollection& list,
                    TreePart<Consume, std::vector<TObjectTextItem>>& items) {
  if (!list.ItemClass().CreateItem) InvalidValue();
  list.BeginUpdate();
  try {
    // An empty value keeps what the list holds; any item replaces it all.
    if (!items.empty()) list.Clear();
    for (TreePart<Consume, TObjectTextItem>& item : items) {
      rtl::TCollectionItem* made = list.Add();  // the item index is not consulted
      for (TreePart<Consume, TObjectTextProperty>& entry : item.Properties)
        ApplyProperty<Consume>(*made, entry);
      // Emptied in order, so nothing is erased; the shells go with the value.
      Release<Consume, TObjectTextItem>(item);
    }
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

template <bool Consume>
void ApplyValue(TPersistent& object, const rtl::TPropInfo& prop,
                TreePart<Consume, TObjectTextValue>& value) {
  switch (prop.Kind) {
    case rtl::TPropKind::String:
      if (value.Kind != TValueKind::String) InvalidValue();
      prop.SetString(object, rtl::UnicodeToAnsi(value.Str()));
      return;
    case rtl::TPropKind::Integer:
      if (value.Kind != TValueKind::Integer) InvalidValue();
      prop.SetInteger(object, static_cast<std::int32_t>(value.Int()));
      return;
    case rtl::TPropKind::Double:
      if (value.Kind == TValueKind::Extended)
        prop.SetDouble(object, ToDouble(value.ExtendedValue()));
      else if (value.Kind == TValueKind::Integer)
        prop.SetDouble(object, static_cast<double>(value.Int()));
      else
        InvalidValue();
      return;
    case rtl::TPropKind::Collection: {
      // nil, an identifier, True, False or Null would point the property at
      // another list or at none; the property must keep the list its owner
      // made, so these are refused like every other value that is no
      // collection.
      rtl::TCollection* list = prop.GetCollection(object);
      if (value.Kind != TValueKind::Collection || !list) InvalidValue();
      ReadCollection<Consume>(*list, value.Items());
      return;
    }
  }
  InvalidValue();
}

// Applies the path's value; failures come out unwrapped.
template <bool Consume>
void ApplyPath(TPersistent& instance, TreePart<Consume, TObjectTextProperty>& property) {
  std::string_view path = property.Name;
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

  if (const rtl::TPropInfo* prop = current->ClassType().FindProperty(path)) {
    ApplyValue<Consume>(*current, *prop, property.Value);
    return;
  }
  // The design position travels as two unpublished integer properties.
  if (auto* component = dynamic_cast<TComponent*>(current)) {
    bool left = rtl::SameText(path, "Left");
    if (left || rtl::SameText(path, "Top")) {
      if (property.Value.Kind != TValueKind::Integer) InvalidValue();
      auto position = static_cast<std::int32_t>(property.Value.Int());
      if (left)
        component->SetDesignLeft(position);
      else
        component->SetDesignTop(position);
      return;
    }
  }
  throw rtl::EReadError(rtl::Format(rtl::msg::UnknownProperty, {path}));
}

template <bool Consume>
using NodePart = TreePart<Consume, TObjectTextNode>;

template <bool Consume>
void ReadChildren(ReadContext& context, NodePart<Consume>& node, TComponent& ancestorOwner);

template <bool Consume>
void ApplyEntries(TPersistent& instance, NodePart<Consume>& node) {
  for (TreePart<Consume, TObjectTextProperty>& entry : node.Properties)
    ApplyProperty<Consume>(instance, entry);
  Release<Consume, std::vector<TObjectTextProperty>>(node.Properties);
}

// The block's entries, then its child blocks; the component counts as
// reading meanwhile.
template <bool Consume>
void ReadBlock(ReadContext& context, NodePart<Consume>& node, TComponent& component,
               TComponent& ancestorOwner) {
  bool wasReading = component.IsReading();
  component.SetReading(true);
  ApplyEntries<Consume>(component, node);
  ReadChildren<Consume>(context, node, ancestorOwner);
  component.SetReading(wasReading);
}

// ancestorOwner: the component of the innermost enclosing inline block, or
// the root; inherited blocks look their names up among what it owns.
template <bool Consume>
void ReadChild(ReadContext& context, NodePart<Consume>& node, TComponent& ancestorOwner) {
  const rtl::TClassInfo& cls = ComponentClass(node.ClassName);

  if (node.Kind == TNodeKind::Inherited) {
    // Names a component made earlier; its class is not compared.
    TComponent* found = ancestorOwner.FindComponent(node.ObjectName);
    if (!found) throw rtl::EReadError(rtl::Format(rtl::msg::AncestorNotFound, {node.ObjectName}));
    ReadBlock<Consume>(context, node, *found, ancestorOwner);
    context.Add(found);
    return;
  }

  // Every child, at any depth, belongs to the root; until it is complete the
  // unique_ptr frees it (and so takes it off the root's list) on failure.
  std::unique_ptr<TComponent> made(cls.CreateComponent(context.root));
  made->SetLoading();
  made->SetName(node.ObjectName);
  ReadBlock<Consume>(context, node, *made, node.Kind == TNodeKind::Inline ? *made : ancestorOwner);
  context.Add(made.release());
}

template <bool Consume>
void ReadChildren(ReadContext& context, NodePart<Consume>& node, TComponent& ancestorOwner) {
  for (NodePart<Consume>& child : node.Children) {
    ReadChild<Consume>(context, child, ancestorOwner);
    Release<Consume, TObjectTextNode>(child);
  }
  Release<Consume, std::vector<TObjectTextNode>>(node.Children);
}

template <bool Consume>
std::unique_ptr<TComponent> ReadNode(NodePart<Consume>& node) {
  // Naming lock first; the registry takes its own lock inside.
  std::lock_guard naming(rtl::NamingLock());

  // The root's kind and child position are not consulted.
  const rtl::TClassInfo& cls = ComponentClass(node.ClassName);
  std::unique_ptr<TComponent> root(cls.CreateComponent(nullptr));
  root->SetName(node.ObjectName);
  root->SetLoading();
  root->SetReading(true);

  ReadContext context;
  context.root = root.get();
  context.Add(root.get());
  ApplyEntries<Consume>(*root, node);
  ReadChildren<Consume>(context, node, *root);
  root->SetReading(false);

  for (TComponent* component : context.created) component->Loaded();
  return root;
}

template <bool Consume>
void ApplyProperty(TPersistent& instance, TreePart<Consume, TObjectTextProperty>& property) {
  try {
    ApplyPath<Consume>(instance, property);
  } catch (const rtl::Exception& e) {
    const auto* component = dynamic_cast<const TComponent*>(&instance);
    const std::string& who =
        component && !component->Name().empty() ? component->Name() : instance.ClassName();
    throw rtl::EReadError(
        rtl::Format(rtl::msg::ErrorReading, {who, ".", property.Name, e.Message()}));
  }
  Release<Consume, TObjectTextValue>(property.Value);
}

}  // namespace

std::unique_ptr<TComponent> ReadObjectTextNode(const TObjectTextNode& node) {
  return ReadNode<false>(node);
}

std::unique_ptr<TComponent> ReadObjectTextNode(TObjectTextNode&& node) {
  return ReadNode<true>(node);
}

void ApplyObjectTextProperty(TPersistent& instance, const TObjectTextProperty& property) {
  ApplyProperty<false>(instance, property);
}

}  // namespace objecttext
