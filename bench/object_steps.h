// The steps a reading takes on the component model, with the text taken out:
// recorded once from a parsed text, then replayed to make the same objects
// again. Replaying measures what the objects cost by themselves (made by
// class name, set through their published properties, and freed), which no
// reading of a text can go below.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <objecttext/rtl/classes.h>
#include <objecttext/tree.h>

namespace bench {

struct ObjectStep {
  enum Kind { String, Integer, Double, BeginList, AddItem, EndItem, EndList };
  Kind Is = String;
  const rtl::TPropInfo* Prop = nullptr;  // String, Integer, Double, BeginList
  std::string Text;                      // String, in the code page
  double Number = 0;                     // Integer, Double
};

struct ObjectSteps {
  const rtl::TClassInfo* RootClass = nullptr;
  std::vector<ObjectStep> Steps;
};

// The steps of a parsed text whose entries are strings, integers, floats and
// collections of such, in one object block without child blocks; objects is
// what the text reads into, for the classes of its collections' items.
// Anything else throws std::invalid_argument.
ObjectSteps RecordSteps(const objecttext::TObjectTextNode& root, const rtl::TComponent& objects);

// Makes the objects the steps describe.
std::unique_ptr<rtl::TComponent> ReplaySteps(const ObjectSteps& steps);

}  // namespace bench
