// The process-wide class registry, and the process-wide lock on component
// naming that a reading holds for its whole length.
#pragma once

#include <mutex>
#include <string_view>

#include <objecttext/rtl/classes.h>

namespace rtl {

// Registers the class and every base class up to TPersistent that is not
// registered yet, stopping at the first base that is.
void RegisterClass(const TClassInfo& cls);
void UnRegisterClass(const TClassInfo& cls);
// The registered class of that name, ignoring the case of ASCII letters, or null.
const TClassInfo* GetClass(std::string_view name);

// Taken before the registry's own lock wherever both are held.
std::mutex& NamingLock();

}  // namespace rtl
