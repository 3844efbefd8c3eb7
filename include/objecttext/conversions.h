// The two conversions the convert command runs, shared by the window and the
// command-line tool.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <objecttext/parser.h>
#include <objecttext/rtl/classes.h>

#include <objecttext/export.h>

namespace objecttext {

// The object text of a component and everything it owns, ending with CR LF.
OBJECTTEXT_API std::string ClassesToString(const rtl::TComponent& instance);

// A new component built from the first object block of text; the caller owns
// it. Fails with the parse failures or the reading failures.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> StringToClasses(std::string_view text);
// The same, taking the text from a source that may hand it over in parts.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> StringToClasses(TTextSource& source);

// Reads the first object block of text into a root the caller made and
// keeps (ReadObjectText with a root gives the rules).
OBJECTTEXT_API void StringToClasses(std::string_view text, rtl::TComponent& root);
OBJECTTEXT_API void StringToClasses(TTextSource& source, rtl::TComponent& root);

}  // namespace objecttext
