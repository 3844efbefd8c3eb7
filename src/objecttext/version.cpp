/*
 * Reports the version text compiled in here, whatever header the caller has.
 */
#include <objecttext/version.h>

namespace objecttext {

const char* Version() noexcept {
  return OBJECTTEXT_VERSION_STRING;
}

}  // namespace objecttext
