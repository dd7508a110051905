#!/usr/bin/env bash
# One static site any host serves: the documentation (scripts/build_docs.sh)
# with the page under play/, into build-site/. Every link in it is relative.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build_docs.sh "${1:-build}"
[ -f build-web/page/index.html ] || scripts/build_web.sh
rm -rf build-site
cp -a build-docs/html build-site
cp -a build-web/page build-site/play
echo "the site: build-site/index.html, the page: build-site/play/index.html"
