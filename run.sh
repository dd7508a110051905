#!/usr/bin/env bash
# Builds MovePlate (installing what it needs) and opens the window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
exec build/src/ui/moveplate
