#!/usr/bin/env bash
# Builds the MovePlate window (installing only what it needs) and opens it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --window build
exec build/src/ui/moveplate
