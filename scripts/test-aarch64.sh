#!/usr/bin/env bash
# Cross-compiles the core and its unit tests for AArch64 Linux and runs them
# under qemu-user: the numbers must come out the same where long double is
# not the x86 80-bit type. GoogleTest is built from its packaged sources with
# the cross compiler. Needs no Qt: the window is not built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
out=${BUILD_DIR:-build-aarch64}
toolchain=$PWD/cmake/aarch64-linux-gnu.cmake
export QEMU_LD_PREFIX=/usr/aarch64-linux-gnu

if [ ! -f "$out/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$out/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$PWD/$out/gtest"
  cmake --build "$out/googletest" -j"$jobs"
  cmake --install "$out/googletest" >/dev/null
fi

# The core's 128-bit steps take their portable form here, the x86-64 builds
# the compiler's 128-bit integers: between them both forms run the suite.
cmake -S . -B "$out/core" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$PWD/$out/gtest" -DTRACKDEMO_BUILD_APP=OFF -DOBJECTTEXT_INSTALL=OFF \
  -DCMAKE_CXX_FLAGS=-DOBJECTTEXT_NO_INT128
cmake --build "$out/core" -j"$jobs" --target unit_tests

file "$out/core/bin/unit_tests" | grep -q 'ARM aarch64' ||
  { echo "test-aarch64: unit_tests is not an AArch64 program" >&2; exit 1; }
# The huge-text case at its sanitizer size: the emulator is several times slower.
TRACKDEMO_HOSTILE_MB=${TRACKDEMO_HOSTILE_MB:-16} qemu-aarch64 "$out/core/bin/unit_tests"
