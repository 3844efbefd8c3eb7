// The entry point every fuzz target defines; libFuzzer calls it, and so does
// the replay program of plain builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzing {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the run with a message: what a target found is a defect.
[[noreturn]] void Fail(std::string_view what, std::string_view detail);

}  // namespace fuzzing
