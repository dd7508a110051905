#!/usr/bin/env bash
# Cross-builds the runner alone for TARGET (aarch64, i686 or s390x) into
# build-cross/TARGET/moveplate-script: statically linked, so qemu-user runs
# it as it is (qemu-aarch64 build-cross/aarch64/moveplate-script ...).
# Installs Debian's cross compiler and qemu-user first, and zlib's pinned
# source (npm ci in web/, as the WebAssembly build takes it).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/cross_build.sh aarch64|i686|s390x}
case $target in
  aarch64 | i686 | s390x) ;;
  *) echo "cross_build: no target '$target' (aarch64, i686, s390x)" >&2; exit 2 ;;
esac
triple=$target-linux-gnu
packages=(cmake ninja-build libcli11-dev qemu-user "g++-$triple")
# A Node from elsewhere (with its own npm) will do.
command -v node > /dev/null && command -v npm > /dev/null || packages+=(nodejs npm)
scripts/install_packages.sh "${packages[@]}"
[ -f web/node_modules/zlib-sync/deps/zlib/deflate.c ] || (cd web && npm ci --ignore-scripts --no-audit --no-fund --silent)
cmake -S . -B "build-cross/$target" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$target.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DMOVEPLATE_UI=OFF -DMOVEPLATE_PYTHON=OFF -DMOVEPLATE_VIDEO=OFF \
  -DMOVEPLATE_BENCH=OFF -DMOVEPLATE_TESTS=OFF -DMOVEPLATE_PACKAGE=OFF -DMOVEPLATE_STATIC=ON > /dev/null
cmake --build "build-cross/$target" --target moveplate-script
