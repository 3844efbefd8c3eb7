#include "objecttext/propertyapply.h"

#include <string>
#include <string_view>

#include <objecttext/reader.h>
#include <objecttext/rtl/ascii.h>
#include <objecttext/rtl/format.h>

#include "objecttext/capture.h"

namespace objecttext {
namespace detail {

using rtl::TComponent;
using rtl::TPersistent;

namespace {

// A failure of a name in an entry's path, telling the class of the object
// whose property list it was looked up in: the token to show is then the
// entry's name, not its value.
[[noreturn]] void FailName(std::string message, const TPersistent& object) {
  rtl::EReadError failure(std::move(message));
  rtl::TTextPlace place;
  place.Class = &object.ClassType();
  failure.SetPlace(std::move(place));
  throw failure;
}

}  // namespace

bool IsNameFailure(const rtl::Exception& e) {
  return e.Place() && e.Place()->Class;
}

rtl::TTextPlace PlaceThrough(std::string_view step, const rtl::Exception& inner) {
  rtl::TTextPlace place = inner.Place().value_or(rtl::TTextPlace{});
  if (place.Cause.empty()) place.Cause = inner.Message();
  place.Path = JoinPath(std::string(step), place.Path);
  return place;
}

double ToExactDouble(const TExtended& value) {
  const double d = value.NearestDouble();
  if (std::isinf(d)) throw rtl::EOverflow(std::string(rtl::msg::FloatOverflow));
  return d;
}

// Tells a list its held-back changes while a failure is already on its way
// out: that failure is the one to report, so what the list's Update throws
// then is dropped.
void EndUpdateQuietly(rtl::TCollection& list) noexcept {
  try {
    list.EndUpdate();
  } catch (...) {
  }
}

namespace {

// Out of line, as is ThrowWrapped: what a failure builds would otherwise take
// its room in the frame of every level of a tree's nested collections.
[[gnu::noinline]] void PlaceInItem(rtl::Exception& e, int index) {
  e.SetPlace(PlaceThrough(IndexStep(index), e));
}

// A tree's collection value, whole; the items of one the caller hands over
// (value.Owned) are freed as they are read, so that the tree shrinks while
// the objects grow.
void ReadCollection(rtl::TCollection& list, const TEntryValue& value) {
  if (!list.ItemClass().CreateItem) InvalidValue();
  list.BeginUpdate();
  try {
    std::vector<TObjectTextItem>& items = value.Slot().Items();  // changed only when owned
    // An empty value keeps what the list holds; any item replaces it all.
    if (!items.empty()) list.Clear();
    for (TObjectTextItem& item : items) {
      rtl::TCollectionItem* made = list.Add();  // the item index is not consulted
      try {
        for (TObjectTextProperty& entry : item.Properties)
          ApplyProperty(*made, entry.Name,
                        value.Owned ? TEntryValue(&entry.Value) : TEntryValue(entry.Value));
      } catch (rtl::Exception& e) {
        PlaceInItem(e, list.Count() - 1);
        throw;
      }
      // Emptied in order, so nothing is erased; the shells go with the value.
      if (value.Owned) detail::FreePart(item);
    }
  } catch (...) {
    EndUpdateQuietly(list);
    throw;
  }
  list.EndUpdate();
}

void ApplyScalarApart(TPersistent& object, const rtl::TPropInfo& prop, const TEntryValue& value);

}  // namespace

// The value of an entry applied to the property prop of object: the one
// place that says which values each kind of property takes, for a value as
// the text's grammar read it and for a tree's value alike. A collection's
// items are read from here, every other value out of line: this frame is one
// of each level of a tree's nested collections, and stays small.
void ApplyValue(TPersistent& object, const rtl::TPropInfo& prop, const TEntryValue& value) {
  if (prop.Kind != rtl::TPropKind::Collection) {
    ApplyScalarApart(object, prop, value);
    return;
  }
  // nil, an identifier, True, False or Null would point the property at
  // another list or at none; the property must keep the list its owner
  // made, so these are refused like every other value that is no
  // collection.
  rtl::TCollection* list = prop.GetCollection(object);
  if (!value.Is(TValueKind::Collection) || !list) InvalidValue();
  ReadCollection(*list, value);
}

namespace {

// Out of line, for the frame of ApplyValue.
[[gnu::noinline]] void ApplyScalarApart(TPersistent& object, const rtl::TPropInfo& prop,
                                        const TEntryValue& value) {
  ApplyScalar(object, prop, value);
}

// Where an entry's path leads: the object that holds its last name and that
// name's published property, or no property for the design position's two
// names on a component. Fails for an unknown name and for a path that goes
// through anything but a collection or a sub-object.
struct TPathEnd {
  TPersistent* Object;
  const rtl::TPropInfo* Prop;
};

TPathEnd ResolvePath(TPersistent& instance, std::string_view path) {
  TPersistent* current = &instance;
  for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
    std::string_view name = path.substr(0, dot);
    const rtl::TPropInfo* prop = current->ClassType().FindProperty(name);
    if (!prop) FailName(rtl::Format(rtl::msg::UnknownProperty, {name}), *current);
    TPersistent* next = prop->Kind == rtl::TPropKind::Collection ? prop->GetCollection(*current)
                        : prop->Kind == rtl::TPropKind::Object   ? prop->GetObject(*current)
                                                                 : nullptr;
    if (!next) FailName(std::string(rtl::msg::InvalidPropertyPath), *current);
    current = next;
    path.remove_prefix(dot + 1);
  }
  if (const rtl::TPropInfo* prop = current->ClassType().FindProperty(path)) return {current, prop};
  // The design position travels as two unpublished integer properties.
  if (dynamic_cast<TComponent*>(current) &&
      (rtl::SameText(path, "Left") || rtl::SameText(path, "Top")))
    return {current, nullptr};
  FailName(rtl::Format(rtl::msg::UnknownProperty, {path}), *current);
}

// The design position that a path ending in Left or Top names.
void ApplyDesignPosition(TPersistent& object, std::string_view path, const TEntryValue& value) {
  std::int32_t position = 0;
  if (!value.Int32Of(position)) InvalidValue();
  auto* component = static_cast<TComponent*>(&object);
  if (rtl::SameText(path.substr(path.rfind('.') + 1), "Left"))
    component->SetDesignLeft(position);
  else
    component->SetDesignTop(position);
}

}  // namespace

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

// The failure of the entry name on instance, wrapped, with its path.
[[noreturn, gnu::noinline]] void ThrowWrapped(const TPersistent& instance, std::string_view name,
                                              const rtl::Exception& inner) {
  rtl::EReadError failure(ErrorReadingMessage(instance, name, inner.Message()));
  failure.SetPlace(PlaceThrough(name, inner));
  throw failure;
}

// An entry applied to instance, the one way of every reading: the property
// its path names, or the design position. A failure comes out wrapped as
// the entry's.
void ApplyProperty(TPersistent& instance, std::string_view name, const TEntryValue& value) {
  try {
    const TPathEnd end = ResolvePath(instance, name);
    if (end.Prop)
      ApplyValue(*end.Object, *end.Prop, value);
    else
      ApplyDesignPosition(*end.Object, name, value);
  } catch (const rtl::Exception& e) {
    ThrowWrapped(instance, name, e);
  }
}

}  // namespace detail

void ApplyObjectTextProperty(rtl::TPersistent& instance, const TObjectTextProperty& property) {
  detail::ApplyProperty(instance, property.Name, detail::TEntryValue(property.Value));
}

}  // namespace objecttext
