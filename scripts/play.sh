#!/usr/bin/env bash
# Installs what is missing, builds, and runs the engine; arguments go to velmora (no game: the demo).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
exec "${BUILD_DIR:-$top/build}/velmora" "$@"
