#!/usr/bin/env bash
# Installs the Debian packages a build needs (only the missing ones), then
# configures and builds into the given folder.
#   scripts/setup.sh --window BUILD   what the window needs, and the window alone (./run.sh)
#   scripts/setup.sh BUILD [ARGS...]  everything the tests use, and everything (./test.sh);
#                                     ARGS go to CMake
set -euo pipefail
cd "$(dirname "$0")/.."

# The window: the compiler and CMake, Qt 6 (widgets, charts, SVG, its German
# texts), FFmpeg for videos, zlib, CLI11 (the runner is built with it), the fonts.
window=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev
        qt6-translations-l10n qt6-tools-dev qt6-l10n-tools zlib1g-dev libcli11-dev libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
        fonts-dejavu-core fonts-dejavu-extra fonts-wine)
# The tests, the benchmarks, the Python module, the package and the real
# components the tests start.
tests=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth libx11-6 libx11-dev libxtst6 python3 clang
       libclang-rt-14-dev lintian shared-mime-info slurm-wlm munge ffmpeg binutils pybind11-dev python3-dev
       python3-numpy python3-pandas python3-distributed python3-pytest python3-nbclient python3-nbformat
       python3-ipykernel python3-matplotlib python3-mypy desktop-file-utils openbox python3-pip python3-venv python3-setuptools
       emscripten node-acorn chromium chromium-driver python3-selenium qemu-user g++-aarch64-linux-gnu
       g++-i686-linux-gnu g++-s390x-linux-gnu debootstrap)

if [ "${1:-}" = --window ]; then
  shift
  scripts/install_packages.sh "${window[@]}"
  build=${1:-build}
  shift || true
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVEPLATE_UI=ON -DMOVEPLATE_TESTS=OFF \
    -DMOVEPLATE_BENCH=OFF -DMOVEPLATE_PYTHON=OFF "$@" > /dev/null
  cmake --build "$build" --target moveplate
  exit
fi

scripts/install_packages.sh "${window[@]}" "${tests[@]}"
build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMOVEPLATE_UI=ON -DMOVEPLATE_TESTS=ON -DMOVEPLATE_BENCH=ON \
  -DMOVEPLATE_PYTHON=ON "$@" > /dev/null
cmake --build "$build"
