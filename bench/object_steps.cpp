/*
 * Flattens a parsed text and the objects it was read into to one linear list of steps, then
 * carries that list out on newly made objects. Recording recurses into collection items, while
 * replaying keeps two stacks, one of objects being filled and one of open lists. The begin and end
 * markers must therefore balance, as the recording writes them.
 */
#include "object_steps.h"

#include <stdexcept>

#include <objecttext/rtl/codepage.h>

namespace bench {
namespace {

using objecttext::TObjectTextProperty;
using objecttext::TValueKind;

void Record(const rtl::TPersistent& object, const std::vector<TObjectTextProperty>& entries,
            std::vector<ObjectStep>& steps) {
  for (const TObjectTextProperty& entry : entries) {
    const rtl::TPropInfo* prop = object.ClassType().FindProperty(entry.Name);
    if (!prop) throw std::invalid_argument("no property " + entry.Name);
    const objecttext::TObjectTextValue& value = entry.Value;
    ObjectStep step;
    step.Prop = prop;
    // The value's kind and the property's kind must agree: an integer written for a Double
    // property matches no branch and throws.
    if (value.Kind() == TValueKind::String && prop->Kind == rtl::TPropKind::String) {
      step.Is = ObjectStep::String;
      step.Text = rtl::UnicodeToAnsi(value.Str());
    } else if (value.Kind() == TValueKind::Integer && prop->Kind == rtl::TPropKind::Integer) {
      step.Is = ObjectStep::Integer;
      // A double holds every 32-bit integer exactly, so the cast back in ReplaySteps loses nothing
      // in that range.
      step.Number = static_cast<double>(value.Int());
    } else if (value.Kind() == TValueKind::Extended && prop->Kind == rtl::TPropKind::Double) {
      step.Is = ObjectStep::Double;
      step.Number = value.ExtendedValue().ToDouble();
    } else if (value.Kind() == TValueKind::Collection && prop->Kind == rtl::TPropKind::Collection) {
      const rtl::TCollection* list = prop->GetCollection(object);
      // Items are paired with entries by index below, so the counts must be equal.
      if (!list || list->Count() != static_cast<int>(value.Items().size()))
        throw std::invalid_argument("the objects do not match the text at " + entry.Name);
      step.Is = ObjectStep::BeginList;
      // Pushed before the items, hence the continue past the common push. Two items with one
      // string each give BeginList, AddItem, String, EndItem, AddItem, String, EndItem, EndList;
      // an empty collection gives just BeginList and EndList.
      steps.push_back(std::move(step));
      auto mark = [&](ObjectStep::Kind kind) {
        ObjectStep marker;
        marker.Is = kind;
        steps.push_back(std::move(marker));
      };
      for (int i = 0; i < list->Count(); ++i) {
        mark(ObjectStep::AddItem);
        Record(*list->Items(i), value.Items()[static_cast<std::size_t>(i)].Properties, steps);
        mark(ObjectStep::EndItem);
      }
      mark(ObjectStep::EndList);
      continue;
    } else {
      throw std::invalid_argument("an entry of another kind: " + entry.Name);
    }
    steps.push_back(std::move(step));
  }
}

}  // namespace

ObjectSteps RecordSteps(const objecttext::TObjectTextNode& root, const rtl::TComponent& objects) {
  if (!root.Children.empty()) throw std::invalid_argument("child blocks are not recorded");
  ObjectSteps steps;
  // The class comes from the object, not from the name in the text.
  steps.RootClass = &objects.ClassType();
  Record(objects, root.Properties, steps.Steps);
  return steps;
}

// As a reading does it: the root by its class, a list held back from
// telling its changes while its items come, each item made by its list.
std::unique_ptr<rtl::TComponent> ReplaySteps(const ObjectSteps& steps) {
  std::unique_ptr<rtl::TComponent> root(steps.RootClass->CreateComponent(nullptr));
  // The root stays at the bottom, since each EndItem pops only what its AddItem pushed.
  std::vector<rtl::TPersistent*> objects{root.get()};
  std::vector<rtl::TCollection*> lists;
  for (const ObjectStep& step : steps.Steps) {
    rtl::TPersistent& object = *objects.back();
    switch (step.Is) {
      case ObjectStep::String:
        if (step.Prop->AssignString)
          step.Prop->AssignString(object, step.Text);
        else
          step.Prop->SetString(object, step.Text);
        break;
      case ObjectStep::Integer:
        step.Prop->SetInteger(object, static_cast<std::int32_t>(step.Number));
        break;
      case ObjectStep::Double:
        step.Prop->SetDouble(object, step.Number);
        break;
      case ObjectStep::BeginList:
        lists.push_back(step.Prop->GetCollection(object));
        lists.back()->BeginUpdate();
        lists.back()->Clear();
        break;
      case ObjectStep::AddItem:
        // The new item receives the following steps until its EndItem, including any list nested
        // in it.
        objects.push_back(lists.back()->Add());
        break;
      case ObjectStep::EndItem:
        objects.pop_back();
        break;
      case ObjectStep::EndList:
        lists.back()->EndUpdate();
        lists.pop_back();
        break;
    }
  }
  return root;
}

}  // namespace bench
