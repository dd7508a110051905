#!/usr/bin/env bash
# Builds the WebAssembly edition into build-web/ with Debian's emscripten:
# the runner for Node (build-web/moveplate-script.js: `node
# build-web/moveplate-script.js SCENARIO` prints the native runner's trace).
# Installs what it needs first (emscripten, Node's acorn for emscripten's
# optimiser; zlib's source from the npm registry, pinned by
# web/package-lock.json, installed without running anything).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten node-acorn chromium chromium-driver python3-selenium)
# A Node from elsewhere (with its own npm) will do.
command -v node > /dev/null && command -v npm > /dev/null || packages+=(nodejs npm)
scripts/install_packages.sh "${packages[@]}"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}  # emscripten's optimiser needs acorn

(cd web && npm ci --ignore-scripts --no-audit --no-fund --silent)
native=${MOVEPLATE_NATIVE_RUNNER:-$PWD/build/moveplate-script}
# The plate on WebAssembly threads, for pages that are cross-origin isolated:
# every object built for shared memory, so a build of its own.
emcmake cmake -S . -B build-web-threads -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVEPLATE_WEB_THREADS=ON > /dev/null
cmake --build build-web-threads --target moveplate-core
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVEPLATE_NATIVE_RUNNER="$native" \
  -DMOVEPLATE_THREADS_CORE="$PWD/build-web-threads/moveplate-core-threads.js" > /dev/null
cmake --build build-web
