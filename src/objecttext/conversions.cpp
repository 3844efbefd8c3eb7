#include <objecttext/conversions.h>

#include <objecttext/reader.h>
#include <objecttext/writer.h>

namespace objecttext {

std::string ClassesToString(const rtl::TComponent& instance) {
  return WriteObjectText(instance);
}

// Parsed and read in one pass: a syntax error anywhere in the first block
// still wins over every reading failure, as when the whole block is parsed
// first, but the block is never held as a tree.
std::unique_ptr<rtl::TComponent> StringToClasses(std::string_view text,
                                                 const TReadOptions& options) {
  return ReadObjectText(text, options);
}

std::unique_ptr<rtl::TComponent> StringToClasses(TTextSource& source, const TReadOptions& options) {
  return ReadObjectText(source, options);
}

void StringToClasses(std::string_view text, rtl::TComponent& root, const TReadOptions& options) {
  TStringSource source(text);
  ReadObjectText(source, root, options);
}

void StringToClasses(TTextSource& source, rtl::TComponent& root, const TReadOptions& options) {
  ReadObjectText(source, root, options);
}

}  // namespace objecttext
