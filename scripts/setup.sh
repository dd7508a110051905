#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only the missing
# ones), then configures and builds into the given folder.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          zlib1g-dev xvfb xauth libx11-6 libx11-dev libxtst6 python3 fonts-dejavu-core fonts-dejavu-extra
          clang libclang-rt-14-dev libcli11-dev qt6-translations-l10n lintian shared-mime-info slurm-wlm munge qt6-charts-dev qt6-svg-dev libavcodec-dev libavformat-dev
          libavutil-dev libswscale-dev ffmpeg fonts-wine libqt6opengl6-dev binutils
          pybind11-dev python3-dev python3-numpy python3-pandas python3-distributed python3-pytest
          python3-nbclient python3-nbformat python3-ipykernel python3-matplotlib desktop-file-utils openbox
          python3-pip python3-venv python3-setuptools emscripten node-acorn chromium chromium-driver python3-selenium)
scripts/install_packages.sh "${packages[@]}"

build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > /dev/null
cmake --build "$build"
