// The two conversions the convert command runs, shared by the window and the
// command-line tool.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <objecttext/parser.h>
#include <objecttext/reader.h>
#include <objecttext/rtl/classes.h>

#include <objecttext/export.h>

namespace objecttext {

// The object text of a component and everything it owns, ending with CR LF.
OBJECTTEXT_API std::string ClassesToString(const rtl::TComponent& instance);

// A new component built from the first object block of text; the caller owns
// it. Fails with the parse failures or the reading failures.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> StringToClasses(std::string_view text,
                                                                const TReadOptions& options = {});
// The same, taking the text from a source that may hand it over in parts.
OBJECTTEXT_API std::unique_ptr<rtl::TComponent> StringToClasses(TTextSource& source,
                                                                const TReadOptions& options = {});

// Reads the first object block of text into a root the caller made and
// keeps (ReadObjectText with a root gives the rules).
OBJECTTEXT_API void StringToClasses(std::string_view text, rtl::TComponent& root,
                                    const TReadOptions& options = {});
OBJECTTEXT_API void StringToClasses(TTextSource& source, rtl::TComponent& root,
                                    const TReadOptions& options = {});

// A new T (or an object of a class derived from T) built from the first
// object block of text: StringToClasses<TShelf>(text). A text of another
// class fails with "Object text of class %s cannot be read into a %s"
// (EReadError) before anything is made.
template <class T>
std::unique_ptr<T> StringToClasses(std::string_view text, const TReadOptions& options = {});
template <class T>
std::unique_ptr<T> StringToClasses(TTextSource& source, const TReadOptions& options = {});

// Each takes the options of ReadObjectText last.

// ---- details of the declarations above ----

namespace detail {

template <class T>
std::unique_ptr<T> AsRoot(std::unique_ptr<rtl::TComponent> root) {
  // The reading made an object of T's class or of one derived from it.
  return std::unique_ptr<T>(static_cast<T*>(root.release()));
}

template <class T>
constexpr bool CheckRootClass() {
  static_assert(std::is_base_of_v<rtl::TComponent, T>,
                "object text is read into a component: T derives from rtl::TComponent");
  static_assert(std::is_same_v<typename T::ThisClass, T>,
                "declare the class with OBJECTTEXT_CLASS in its body: without it, the text "
                "names its base");
  return true;
}

}  // namespace detail

template <class T>
std::unique_ptr<T> StringToClasses(std::string_view text, const TReadOptions& options) {
  static_assert(detail::CheckRootClass<T>());
  return detail::AsRoot<T>(ReadObjectText(text, T::StaticClass(), options));
}

template <class T>
std::unique_ptr<T> StringToClasses(TTextSource& source, const TReadOptions& options) {
  static_assert(detail::CheckRootClass<T>());
  return detail::AsRoot<T>(ReadObjectText(source, T::StaticClass(), options));
}

}  // namespace objecttext
