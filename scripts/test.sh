#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; arguments go to CMake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
BUILD_DIR=$build "$top/scripts/build.sh" "$@"
cd "$build"
if [ "${VELMORA_TEST_DISPLAY:-xvfb}" = xvfb ]; then
    # Tests that need a real window run under a private X server.
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
else
    # Without a display the window tests skip themselves.
    env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -j "$(nproc)"
fi
