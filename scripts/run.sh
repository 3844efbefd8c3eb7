#!/usr/bin/env bash
# Installs what is missing, builds the window and the objtext tool, and
# starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target trackdemo objtext
exec build/bin/trackdemo
