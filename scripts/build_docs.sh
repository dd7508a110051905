#!/usr/bin/env bash
# Builds the documentation site into build-docs/html with Debian's Sphinx
# (MyST Markdown, furo, nbsphinx, copy buttons; nothing from the internet),
# warnings as errors. The reference is generated from the runner and the
# module of BUILD (default build/, which scripts/setup.sh makes), and the
# tutorials' notebooks run as the site is built.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
scripts/install_packages.sh python3-sphinx python3-myst-parser furo python3-nbsphinx python3-sphinx-copybutton \
  pandoc python3-ipykernel python3-matplotlib
[ -x "$build/moveplate-script" ] && [ -d "$build/python/moveplate" ] ||
  { echo "build_docs.sh: $build has no runner or no Python module: run scripts/setup.sh first" >&2; exit 1; }
rm -rf build-docs/doctrees
MOVEPLATE_SCRIPT=$build/moveplate-script PYTHONPATH=$build/python${PYTHONPATH:+:$PYTHONPATH} \
  PYTHONDONTWRITEBYTECODE=1 PYDEVD_DISABLE_FILE_VALIDATION=1 /usr/bin/python3 -m sphinx -W --keep-going -q -b html -d build-docs/doctrees \
  docs build-docs/html
echo "the site: build-docs/html/index.html"
