#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# once in a plain build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRACKDEMO_BUILD_BENCH=ON
cmake --build build -j"$jobs"
# A locale whose decimal separator is ",", built into the build folder, so the
# tests can show that numbers never depend on it.
if [ ! -d build/locales/de_DE.UTF-8 ]; then
  mkdir -p build/locales
  localedef -i de_DE -f UTF-8 build/locales/de_DE.UTF-8 >/dev/null 2>&1 || true
fi
LOCPATH="$PWD/build/locales" ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTRACKDEMO_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The concurrency test once more under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRACKDEMO_TSAN=ON \
  -DTRACKDEMO_BUILD_APP=OFF
cmake --build build-tsan -j"$jobs" --target unit_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/unit_tests --gtest_filter='ReaderThreads.*:ItemMemory.*'
