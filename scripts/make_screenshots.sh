#!/usr/bin/env bash
# Makes the pictures the README and the docs show, from the build in build/
# (scripts/setup.sh build makes it): the main window with an inspected agent
# (docs/screenshot.png), the window on a small and a large screen
# (docs/window-1024x700.png, docs/window-1600x960.png), at 100 % and 200 %
# with an example (docs/window-100.png, docs/window-200.png) and the
# experiment's window (docs/experiment.png). The last three come from the
# window tests under Xvfb, which keep their pictures when asked.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target window_pictures moveplate moveplate-script
QT_QPA_PLATFORM=offscreen "$build"/tests/ui/window_pictures docs/screenshot.png
MOVEPLATE_SCREENSHOT_DIR=$PWD/docs ctest --test-dir "$build" --output-on-failure -R '^window_(screens|classroom)$'
MOVEPLATE_SCREENSHOT=$PWD/docs/experiment.png ctest --test-dir "$build" --output-on-failure -R '^window_experiment$'
echo "pictures made in docs/"
