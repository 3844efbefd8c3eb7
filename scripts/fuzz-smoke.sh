#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a
# short fixed time from a copy of its seed corpus, with the dictionary. New
# corpus entries go to a temporary directory, never into the repository; a
# crash, leak, sanitizer report or timeout fails the script and leaves the
# input in build-fuzz/artifacts/.
#   FUZZ_SECONDS  seconds per target (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=build-fuzz
targets=(parser reader roundtrip plain keep agree)

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRACKDEMO_BUILD_FUZZ=ON -DTRACKDEMO_SANITIZE=ON -DTRACKDEMO_BUILD_APP=OFF \
  -DTRACKDEMO_BUILD_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$PWD/$build/artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  cp -r "fuzz/corpus/$target" "$work/$target"
  echo "== fuzz_$target for ${seconds}s"
  # Inputs above 4096 bytes reach the parser's block handling.
  "$build/bin/fuzz_$target" "$work/$target" -dict=fuzz/objecttext.dict \
    -max_total_time="$seconds" -max_len=12000 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$target-" -print_final_stats=1
done
echo "fuzz smoke run passed"
