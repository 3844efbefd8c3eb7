#!/usr/bin/env bash
# Uses the library the way a program of someone else would, from a configured
# build of this repository:
#   scripts/test-consumer.sh [BUILD_DIR]        (default: build)
# 1. The tutorial's code blocks are the example's marked regions.
# 2. The core is installed into a temporary prefix with its install component
#    alone; that prefix must hold the core's headers, library, package files
#    and documents and nothing else, and every header must compile on its own.
# 3. examples/ is built against the prefix with find_package, then with
#    pkg-config (under the strict warnings of a consumer, as errors), then
#    with the source tree as a subproject; the output of shelf (main.cpp)
#    must equal examples/expected-output.txt, that of plain (plain.cpp)
#    examples/expected-plain-output.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
cxx=${CXX:-c++}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

# The warnings a consumer may build with; the public headers raise none.
strict=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Werror)

work=$(mktemp -d "${TMPDIR:-/tmp}/objecttext-consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "test-consumer: $*" >&2
  exit 1
}
step() { echo "== test-consumer: $*"; }

# --- 1. The tutorial's code is the example's code ---------------------------
# A region of an example file runs from "// snippet: NAME" (or "# snippet:"
# in CMake files) to the next "end snippet" line, both lines left out. In
# docs/library.md the line "<!-- snippet: FILE NAME -->" must be followed by
# a fenced code block holding exactly that region. Every region is shown.
step "tutorial code against examples/"
region() {  # FILE NAME
  awk -v name="$2" '
    $0 ~ "^[ \t]*(//|#) snippet: " name "$" { inside = 1; found = 1; next }
    inside && $0 ~ "^[ \t]*(//|#) end snippet$" { inside = 0; next }
    inside { print }
    END { if (!found) exit 1 }' "examples/$1"
}
# The fenced block after the line TAG of docs/library.md.
doc_block() {  # TAG
  awk -v tag="$1" '
    $0 == tag { want = 1; found = 1; next }
    want && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }
    END { if (!found) exit 1 }' docs/library.md
}
shown=0
while read -r file name; do
  [ -f "examples/$file" ] || fail "docs/library.md names examples/$file, which does not exist"
  region "$file" "$name" >"$work/region" || fail "examples/$file has no region $name"
  doc_block "<!-- snippet: $file $name -->" >"$work/block"
  if ! diff -u "$work/region" "$work/block" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "docs/library.md: the block $file $name differs from the example (above)"
  fi
  shown=$((shown + 1))
done < <(sed -n 's/^<!-- snippet: \([^ ]*\) \([^ ]*\) -->$/\1 \2/p' docs/library.md)
# The line "<!-- output -->" is followed by the program's whole output, its
# line ends shown as plain line breaks.
doc_block "<!-- output -->" >"$work/block" || fail "docs/library.md shows no output"
tr -d '\r' <examples/expected-output.txt | diff -u - "$work/block" >&2 ||
  fail "docs/library.md: the output block differs from examples/expected-output.txt (above)"
doc_block "<!-- plain output -->" >"$work/block" || fail "docs/library.md shows no plain output"
tr -d '\r' <examples/expected-plain-output.txt | diff -u - "$work/block" >&2 ||
  fail "docs/library.md: the plain output block differs from examples/expected-plain-output.txt (above)"
regions=$(grep -hEc "^[[:space:]]*(//|#) snippet: " examples/* | awk "{ n += \$1 } END { print n }")
[ "$shown" -eq "$regions" ] ||
  fail "docs/library.md shows $shown of the example's $regions regions"

# --- 2. Install into a temporary prefix --------------------------------------
step "install the core from $build"
cmake --build "$build" -j"$jobs" --target objecttext
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --component objecttext >/dev/null

step "what the install component holds"
# Headers: exactly the public headers of the source tree and the generated
# version header, so no header of the demonstration can slip in.
(cd include && find objecttext -name '*.h'; echo objecttext/version.h) | sort >"$work/want"
(cd "$prefix/include" && find . -type f | sed 's|^\./||') | sort >"$work/have"
diff -u "$work/want" "$work/have" || fail "installed headers differ from include/ (above)"
# Everything else: the library, its package files and the documents.
stray=$(cd "$prefix" && find . -type f ! -path './include/objecttext/*' |
  grep -Ev '^\./lib[^/]*(/[^/]+)?/(libobjecttext\.(a|so[.0-9]*)|cmake/objecttext/objecttext[A-Za-z-]*\.cmake|pkgconfig/objecttext\.pc)$' |
  grep -Ev '^\./share/doc/objecttext/(library|format)\.md$' || true)
[ -z "$stray" ] || fail "the install component holds more than the core: $stray"
for doc in library.md format.md; do
  [ -f "$prefix/share/doc/objecttext/$doc" ] || fail "$doc is not installed"
done
while read -r header; do
  # The Boost.Describe adapter is for programs that have Boost; without it,
  # it refuses to compile on purpose.
  if [ "$header" = objecttext/boost_describe.h ] &&
    ! echo "#include <boost/describe.hpp>" | "$cxx" -std=c++20 -fsyntax-only -x c++ - 2>/dev/null; then
    continue
  fi
  echo "#include <$header>" | "$cxx" -std=c++20 "${strict[@]}" \
    -fsyntax-only -I"$prefix/include" -x c++ - || fail "$header does not compile on its own"
done <"$work/want"

# Runs the program and compares its output with the expected one of its
# name; with a second argument, that folder is searched for a shared library
# first (the pkg-config build has no rpath; CMake builds carry one).
run_example() {  # PROGRAM [LIBDIR]
  local expected=examples/expected-output.txt
  case ${1##*/} in plain*) expected=examples/expected-plain-output.txt ;; esac
  LD_LIBRARY_PATH="${2:+$2${LD_LIBRARY_PATH:+:}}${LD_LIBRARY_PATH:-}" "$1" >"$work/out" ||
    fail "$1 failed"
  cmp "$work/out" "$expected" ||
    { diff -u "$expected" "$work/out" >&2 || true; fail "$1: unexpected output"; }
}

# --- 3a. find_package ---------------------------------------------------------
step "example with find_package"
cmake -S examples -B "$work/find" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/find" -j"$jobs"
run_example "$work/find/shelf"
run_example "$work/find/plain"

# --- 3b. pkg-config -----------------------------------------------------------
# The whole build of a program with pkg-config is one command:
#   c++ -std=c++20 $(pkg-config --cflags objecttext) main.cpp $(pkg-config --libs objecttext)
step "example with pkg-config"
pcdir=$(dirname "$(find "$prefix" -name objecttext.pc)")
export PKG_CONFIG_PATH="$pcdir"
# shellcheck disable=SC2046  # the flags are words
"$cxx" -std=c++20 -O2 "${strict[@]}" $(pkg-config --cflags objecttext) -o "$work/shelf-pc" \
  examples/main.cpp $(pkg-config --libs objecttext)
# shellcheck disable=SC2046
"$cxx" -std=c++20 -O2 "${strict[@]}" $(pkg-config --cflags objecttext) -o "$work/plain-pc" \
  examples/plain.cpp $(pkg-config --libs objecttext)
unset PKG_CONFIG_PATH
libdir=$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir objecttext)
run_example "$work/shelf-pc" "$libdir"
run_example "$work/plain-pc" "$libdir"

# --- 3c. subproject -----------------------------------------------------------
# No build type given: the library must not set one, must define none of the
# repository's own programs, and must keep its warning flags to itself.
step "example with the core as a subproject"
cmake -S examples -B "$work/sub" -DOBJECTTEXT_SOURCE_DIR="$root" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$work/sub/CMakeCache.txt")
[ -z "$build_type" ] || fail "the subproject set the build type to $build_type"
targets=$(cmake --build "$work/sub" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | tr '\n' ' ')
for target in $targets; do
  case $target in
    all | clean | depend | edit_cache | rebuild_cache | list_install_components | install | \
      install/local | install/strip | shelf | plain | objecttext | trackdemo_options | *.o | *.i | *.s) ;;
    *) fail "the subproject defines the target $target" ;;
  esac
done
case " $targets " in *" shelf "*) ;; *) fail "no target list from the subproject build" ;; esac
grep -E '"command".*examples/main\.cpp' "$work/sub/compile_commands.json" >"$work/commands"
[ "$(wc -l <"$work/commands")" -eq 1 ] || fail "the program's compile command is not listed"
grep -qE -- '-W(all|extra|pedantic)|-fsanitize' "$work/commands" &&
  fail "the library's warning or sanitizer flags reach the program"
cmake --build "$work/sub" -j"$jobs"
run_example "$work/sub/shelf"
run_example "$work/sub/plain"

step "passed"
