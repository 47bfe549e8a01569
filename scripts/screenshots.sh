#!/usr/bin/env bash
# Retakes the README's pictures, docs/main-window.png, docs/tooltip.png,
# docs/login-window.png and docs/settings-dialog.png, from the real forms
# under a virtual X server. Not part of the test run.
# Usage: bash scripts/screenshots.sh [BUILD_DIR]   (default build-release)
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:-build-release}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target screenshots -j "$(nproc 2>/dev/null || echo 2)"
xvfb-run -a -s "-screen 0 1920x1080x24" "$dir/tests/screenshots" docs
echo "wrote docs/main-window.png, docs/tooltip.png, docs/login-window.png and docs/settings-dialog.png"
