#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the
# fuzz targets need, and only those that are missing. Safe to run again.
set -euo pipefail

packages=(
  g++ cmake make pkg-config locales
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libxkbcommon-dev fonts-dejavu-core
  nlohmann-json3-dev rapidjson-dev libsimdjson-dev
  libboost1.81-dev  # the Boost.Describe adapter's tests; the library needs no Boost
  clang-14 libclang-rt-14-dev
  g++-aarch64-linux-gnu libc6-arm64-cross qemu-user file
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing ${missing[*]}; run as root or install sudo" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
