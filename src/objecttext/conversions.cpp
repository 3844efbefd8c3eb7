#include "objecttext/conversions.h"

#include "objecttext/reader.h"
#include "objecttext/writer.h"

namespace objecttext {

std::string ClassesToString(const rtl::TComponent& instance) {
  return WriteObjectText(instance);
}

// The whole first block is parsed before anything is created, so a syntax
// error anywhere in it wins over every reading failure. Reading then takes
// the tree apart as it goes.
std::unique_ptr<rtl::TComponent> StringToClasses(std::string_view text) {
  return ReadObjectTextNode(ParseObjectText(text));
}

std::unique_ptr<rtl::TComponent> StringToClasses(TTextSource& source) {
  return ReadObjectTextNode(ParseObjectText(source));
}

}  // namespace objecttext
