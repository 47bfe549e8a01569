#!/bin/bash
# An upgrade over a running ratedesk under wine, on an X server: the
# installed program is started (its sign-in gate shows), from ratedesk.com
# and from ratedesk.exe; the silent installer then exits with code 2 and
# changes no file; the interactive one goes through its pages to the
# question "ratedesk is running", having replaced nothing; the program is
# closed, Retry upgrades, the finish page starts ratedesk, and the entry in
# the list of installed programs is checked. DISPLAY comes from the CTest
# fixture.
#   upgrade_test.sh SETUP.EXE VERSION DRIVER.EXE WINE_RUN WORK [SCREENSHOT_DIR]
# With SCREENSHOT_DIR, the installer's pages are saved there as wine drew
# them (installer-welcome.png, -folder, -files, -finish).
set -euo pipefail
setup=$1 version=$2 driver=$3 wine_run=$4 work=$5 shots=${6:-}
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAILED: $*" >&2; exit 1; }
# Until a window of this exact title is shown (Windows' own list of windows:
# a search of the X server's can trip over windows that go meanwhile).
window() { "$wine_run" "$driver" "window:$1" -- >/dev/null; }
gate="RateDesk sign-in"
# A sign-in service named (nothing listens there): the gate as users meet it.
export RATEDESK_AUTH_URL=http://127.0.0.1:9

rm -rf "$work"
mkdir -p "$work"
folder_windows='C:\ratedesk-upgrade\ratedesk'
folder=$("$wine_run" winepath -u "$folder_windows" | tr -d '\r')
rm -rf "$folder"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ratedesk'

echo "== installed"
"$wine_run" "$setup" /S "/D=$folder_windows"
[ -f "$folder/ratedesk.exe" ] || fail "the first install put no ratedesk.exe into $folder"
# A form the running program has read already, edited: an installer that
# replaced anything would be seen replacing it.
cp "$folder/UserInterface.ui" "$work/shipped.ui"
printf '<!-- edited -->\n' >>"$folder/UserInterface.ui"
(cd "$folder" && sha256sum ratedesk.exe ratedesk.com loginWindow.ui UserInterface.ui Ondrel.ico \
  port_codes.xlsx uninstall.exe) >"$work/running.sum"
unchanged() { (cd "$folder" && sha256sum --quiet -c "$work/running.sum") || fail "$1"; }

# The desktop program started from its console companion too, which holds
# ratedesk.com; ratedesk.exe stays running for the interactive installer.
for program in ratedesk.com ratedesk.exe; do
  echo "== the silent installer over the running $program"
  (cd "$folder" && exec "$wine_run" $program >"$work/$program.out" 2>&1) &
  window "$gate" || fail "the installed $program showed no sign-in gate: $(cat "$work/$program.out")"
  status=0
  "$wine_run" "$setup" /S "/D=$folder_windows" || status=$?
  [ "$status" -eq 2 ] || fail "the silent installer exited with $status, not 2"
  unchanged "the silent installer changed files while $program ran"
  [ $program = ratedesk.exe ] || "$wine_run" "$driver" "close:$gate" -- >/dev/null
done

echo "== the interactive installer over the running program"
# The driver says where it is at each sync: step and waits for the line
# this loop answers with once it has looked; it ends with "done CODE" (the
# installer's exit code), or the shell says "exit CODE" for it when it fails.
# The loop stops there: the program that the finish page starts holds the
# pipe open.
mkfifo "$work/answers"
shot() {
  [ -n "$shots" ] || return 0
  /usr/bin/python3 "$here/../../scripts/x_window_png.py" "$2" "$shots/installer-$1.png"
}
status=0
{
  "$wine_run" "$driver" \
    'page:Welcome to ratedesk' sync:welcome 'click:Next >' \
    'page:Choose Install Location' sync:folder 'click:Install' \
    'page:ratedesk is running' sync:running "close:$gate" 'click:Retry' \
    'page:Installation Complete' sync:files 'click:Next >' \
    'page:Start ratedesk' sync:finish 'click:Finish' \
    -- "$setup" "/D=$folder_windows" <"$work/answers" || echo "exit $?"
} | while read -r at value; do
  value=${value%$'\r'}
  case $at in
  running) unchanged "the interactive installer replaced files before the program was closed" ;;
  done | exit)
    echo "$at $value" >"$work/driver-end"
    break
    ;;
  *) shot "$at" "$value" ;;
  esac
  echo "== at $at"
  echo go >&3
done 3>"$work/answers"
[ "$(cat "$work/driver-end" 2>/dev/null)" = "done 0" ] ||
  fail "the interactive installer did not upgrade: $(cat "$work/driver-end" 2>/dev/null)"

echo "== upgraded, and started from the finish page"
cmp -s "$folder/UserInterface.ui" "$work/shipped.ui" ||
  fail "the upgrade did not replace UserInterface.ui"
window "$gate" || fail "the finish page started no ratedesk"
"$wine_run" "$driver" "close:$gate" -- >/dev/null

echo "== the entry in the list of installed programs"
"$wine_run" reg query "$key" | tr -d '\r' >"$work/entry.txt"
cat "$work/entry.txt"
for value in "DisplayVersion REG_SZ $version" "Publisher REG_SZ ratedesk" \
  "InstallLocation REG_SZ $folder_windows" "DisplayIcon REG_SZ $folder_windows\\ratedesk.exe,0"; do
  set -- $value
  grep -qF "$1    $2    $3" "$work/entry.txt" || fail "the entry has no $1 $3"
done
size=$(awk '$1 == "EstimatedSize" {print $3}' "$work/entry.txt")
[ -n "$size" ] && [ $((size)) -gt 1000 ] || fail "EstimatedSize is ${size:-missing} (KB)"
echo "upgrade over a running program: all checks passed"
