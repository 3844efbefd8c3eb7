#!/usr/bin/env bash
# The builds that show the core does not lean on one compiler or one CPU:
# the core and its tests with clang, warnings as errors in the core, and the
# whole suite there; then the unit tests cross-compiled for AArch64 and run
# under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}

cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOBJECTTEXT_WERROR=ON -DTRACKDEMO_BUILD_APP=OFF
cmake --build build-clang -j"$jobs"
ctest --test-dir build-clang --output-on-failure -j"$jobs"

JOBS=$jobs scripts/test-aarch64.sh
