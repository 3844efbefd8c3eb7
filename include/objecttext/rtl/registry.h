// The process-wide class registry, and the process-wide lock on component
// naming that a reading holds for its whole length.
#pragma once

#include <mutex>
#include <string_view>
#include <type_traits>
#include <vector>

#include <objecttext/rtl/classes.h>

#include <objecttext/export.h>

namespace rtl {

// Registers the class and every base class up to TPersistent that is not
// registered yet, stopping at the first base that is. Fails with
// ERegistrationError, leaving the registry as it was, when a name is held by
// another class, when a component class has no virtual constructor, or when
// (checked once per class, for the class, its bases, its collections' item
// classes and its sub-objects' classes) a new object reports another class,
// or lacks the default of a stored property (the declared one; without one,
// the empty string, zero float or empty binary value that writing leaves
// out), or the class publishes a name twice.
OBJECTTEXT_API void RegisterClass(const TClassInfo& cls);
OBJECTTEXT_API void UnRegisterClass(const TClassInfo& cls);
// The registered class of that name, ignoring the case of ASCII letters, or null.
OBJECTTEXT_API const TClassInfo* GetClass(std::string_view name);
// Every registered class, in order of name (ASCII letters compared without case).
OBJECTTEXT_API std::vector<const TClassInfo*> RegisteredClasses();

// The same for a declared class; refuses at compile time a class that lacks
// its own OBJECTTEXT_CLASS and so would be registered and written as its base.
template <class C>
void RegisterClass() {
  static_assert(std::is_same_v<typename C::ThisClass, C>,
                "declare the class with OBJECTTEXT_CLASS in its body: without it, it is "
                "registered and written as its base");
  RegisterClass(C::StaticClass());
}
template <class C>
void UnRegisterClass() {
  UnRegisterClass(C::StaticClass());
}

// Taken before the registry's own lock wherever both are held. Recursive, so
// that users' code called while a reading holds it (a setter, Loaded) may
// read and write other texts on the same thread; another thread's reading
// waits until the first one ends.
OBJECTTEXT_API std::recursive_mutex& NamingLock();

}  // namespace rtl
