// The process-wide class registry, and the process-wide lock on component
// naming that a reading holds for its whole length.
#pragma once

#include <mutex>
#include <string_view>
#include <vector>

#include <objecttext/rtl/classes.h>

#include <objecttext/export.h>

namespace rtl {

// Registers the class and every base class up to TPersistent that is not
// registered yet, stopping at the first base that is.
OBJECTTEXT_API void RegisterClass(const TClassInfo& cls);
OBJECTTEXT_API void UnRegisterClass(const TClassInfo& cls);
// The registered class of that name, ignoring the case of ASCII letters, or null.
OBJECTTEXT_API const TClassInfo* GetClass(std::string_view name);
// Every registered class, in order of name (ASCII letters compared without case).
OBJECTTEXT_API std::vector<const TClassInfo*> RegisteredClasses();

// Taken before the registry's own lock wherever both are held.
OBJECTTEXT_API std::mutex& NamingLock();

}  // namespace rtl
