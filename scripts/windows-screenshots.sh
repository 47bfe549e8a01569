#!/usr/bin/env bash
# Retakes docs/wine-login-window.png and docs/wine-main-window.png: the
# Windows program as wine draws it with Qt's windows platform, on an X
# server of its own, signing in against the sign-in stand-in; the
# installer's pages (docs/installer-welcome.png, -folder, -files, -finish),
# taken by the test of an upgrade over the running program; and
# docs/wine-150-*.png, the windows at a display scale of 150 %. Not part of
# the test run.
# Usage: bash scripts/windows-screenshots.sh [BUILD_DIR]   (default build-windows, built already)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
fixture=$root/tests/windows/background_fixture.sh
state=$(mktemp -d)
trap 'WINEPREFIX=$build/wine-prefix-shots /usr/lib/wine/wineserver -k 2>/dev/null || true
      sh "$fixture" stop "$state/auth"; sh "$fixture" stop "$state/display"; rm -rf "$state"' EXIT

sh "$fixture" start "$state/display" Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp
sh "$fixture" start "$state/auth" /usr/bin/python3 "$root/tests/support/fake_auth.py"
# A prefix of its own, made while the X server runs.
runner=$state/wine-run
sed "s|$build/wine-prefix-display|$build/wine-prefix-shots|" "$build/wine-run-display" >"$runner"
chmod +x "$runner"
sh "$fixture" run "$state/display" DISPLAY : sh "$root/tests/windows/make_prefix.sh" "$runner" \
  "$build/wine-prefix-shots" /usr/lib/wine/wineserver --fonts
sh "$fixture" run "$state/display" DISPLAY : sh "$fixture" run "$state/auth" RATEDESK_AUTH_URL http://127.0.0.1: \
  sh "$root/tests/windows/gui_smoke_test.sh" "$build/cli" "$state/work" "$runner" "$root/docs"
setup=$(ls "$build"/ratedesk-*-setup.exe | head -n1)
version=${setup##*/ratedesk-}
version=${version%-setup.exe}
sh "$fixture" run "$state/display" DISPLAY : bash "$root/tests/windows/upgrade_test.sh" "$setup" "$version" \
  "$build/tests/windows/installer_driver.exe" "$runner" "$state/upgrade" "$root/docs"
echo "wrote docs/wine-login-window.png, docs/wine-main-window.png and docs/installer-*.png"

# At 150 % (LogPixels 144) on a 1920x1080 screen: the gate, the main window
# and a box, drawn at the screen's pixels.
sh "$fixture" start "$state/wide" Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp
trap 'WINEPREFIX=$build/wine-prefix-shots /usr/lib/wine/wineserver -k 2>/dev/null || true
      WINEPREFIX=$build/wine-prefix-shots-150 /usr/lib/wine/wineserver -k 2>/dev/null || true
      sh "$fixture" stop "$state/auth"; sh "$fixture" stop "$state/display"; sh "$fixture" stop "$state/wide"
      rm -rf "$state"' EXIT
runner150=$state/wine-run-150
sed "s|$build/wine-prefix-display|$build/wine-prefix-shots-150|" "$build/wine-run-display" >"$runner150"
chmod +x "$runner150"
sh "$fixture" run "$state/wide" DISPLAY : sh "$root/tests/windows/make_prefix.sh" "$runner150" \
  "$build/wine-prefix-shots-150" /usr/lib/wine/wineserver --fonts
sh "$fixture" run "$state/wide" DISPLAY : sh "$root/tests/windows/display_scale_test.sh" 144 "$runner150" \
  "$build/tests/windows/display_scale_wine_tests.exe" --screenshots "Z:$root/docs"
echo "wrote docs/wine-150-login-window.png, docs/wine-150-main-window.png and docs/wine-150-error-box.png"
