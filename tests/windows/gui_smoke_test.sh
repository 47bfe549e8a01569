#!/bin/sh
# ratedesk.exe with Qt's windows platform under wine, on an X server: the
# sign-in gate from loginWindow.ui, a sign-in typed into it against the
# stand-in sign-in service, then the main window from UserInterface.ui.
# DISPLAY and RATEDESK_AUTH_URL come from the CTest fixtures.
#   gui_smoke_test.sh PROGRAM_DIR WORK_DIR WINE_RUN [SCREENSHOT_DIR]
# With SCREENSHOT_DIR, both windows are saved there as wine drew them.
set -eu
program_dir=$1 work=$2 wine_run=$3 shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAILED: $*" >&2; exit 1; }
# Waits for a window of this exact title, looking twice a second as
# xdotool's --sync does; the limit ends a hang, it measures nothing. (A
# search can come back empty or fail while windows of wine come and go;
# --sync then hands on nothing.)
window() {
  deadline=$(($(date +%s) + 120))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.5
  done
  return 1
}

rm -rf "$work"
mkdir -p "$work/data"
for f in ratedesk.exe loginWindow.ui UserInterface.ui Ondrel.ico port_codes.xlsx; do
  cp "$program_dir/$f" "$work/"
done
cd "$work"
RATEDESK_DATA_DIR='Z:'$work/data "$wine_run" ratedesk.exe >"$work/out" 2>"$work/err" &
program=$!
trap 'kill $program 2>/dev/null || true' EXIT

gate=$(window "RateDesk sign-in") || fail "no sign-in gate appeared; the program said: $(cat "$work/err")"
echo "gate: window $gate"
[ -n "$shots" ] && /usr/bin/python3 "$here/../../scripts/x_window_png.py" "$gate" "$shots/wine-login-window.png"

# The fields and the button where loginWindow.ui puts them (inside the 4 px
# panel margin).
xdotool mousemove --window "$gate" 170 163 click 1
xdotool type --delay 20 "desk@example.com"
xdotool mousemove --window "$gate" 170 237 click 1
xdotool type --delay 20 "s3cret"
xdotool mousemove --window "$gate" 170 360 click 1

main=$(window "RateDesk") || fail "no main window after signing in; the program said: $(cat "$work/err")"
echo "main window: window $main"
[ -n "$shots" ] && /usr/bin/python3 "$here/../../scripts/x_window_png.py" "$main" "$shots/wine-main-window.png"

requests=$(/usr/bin/python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1] + "/__requests").read().decode())' "$RATEDESK_AUTH_URL")
echo "sign-in requests: $requests"
echo "$requests" | grep -q 'email=desk%40example.com&password=s3cret' || fail "the stand-in got no sign-in for desk@example.com"
[ -f "$work/data/ratedesk/journal.sqlite" ] || [ -f "$work/data/journal.sqlite" ] || fail "the login was not journaled"
echo "gui smoke test: passed"
