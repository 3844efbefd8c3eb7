/*
 * Reports a fuzz target's finding on stderr, then aborts.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_target.h"

namespace fuzzing {

// The precisions bound the views, which need not be null-terminated.
void Fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "FUZZ FAILURE: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace fuzzing
