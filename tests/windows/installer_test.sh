#!/bin/sh
# The Windows installer under wine, as a user meets it, in a fresh prefix:
# silent install into a chosen folder and into the default one, the installed program run from its
# folder, the Start-menu shortcut, an upgrade over an edited port-code table,
# a silent uninstall.
#   installer_test.sh SETUP.EXE VERSION EXAMPLE.xlsx PREFIX WINE WINESERVER SETARCH
set -eu
setup=$1 version=$2 example=$3 prefix=$4 wine=$5 wineserver=$6 setarch=$7

fail() { echo "FAILED: $*" >&2; exit 1; }
# No menu entries on this machine for the shortcuts wine sees being made.
run() {
  WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES=winemenubuilder.exe=d \
    "$setarch" "$(uname -m)" -R "$wine" "$@"
}
# The installer and uninstaller may hand over to a copy of themselves.
settle() { WINEPREFIX=$prefix "$wineserver" -w; }

rm -rf "$prefix"
run wineboot --init >/dev/null 2>&1
settle
user=$(id -un)
home="$prefix/drive_c/users/$user"
# /D= takes no quotes, and wine quotes an argument with a space.
folder="$prefix/drive_c/RateDesk/ratedesk"
shortcut="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ratedesk.lnk"
journal="$home/AppData/Local/ratedesk/journal.sqlite"

echo "== silent install into C:/RateDesk/ratedesk"
run "$setup" /S '/D=C:\RateDesk\ratedesk'
settle
for f in ratedesk.exe loginWindow.ui UserInterface.ui Ondrel.ico port_codes.xlsx uninstall.exe; do
  [ -f "$folder/$f" ] || fail "$f is not in the install folder"
done

echo "== the installed program"
out=$(cd "$folder" && run "$folder/ratedesk.exe" --version)
echo "$out" | grep -q "$version" || fail "--version said: $out"
cp "$example" "$folder/hyundai-sample.xlsx"
out=$(cd "$folder" && run "$folder/ratedesk.exe" convert hyundai hyundai-sample.xlsx)
echo "$out" | grep -q 'Job_Details/Excel_Automation/Hyundai/' || fail "convert said: $out"
[ -f "$folder/hyundai-sample_Filled.xls" ] && [ -f "$folder/hyundai-sample_CubicValues.xls" ] ||
  fail "the outputs are not beside the source"
[ -f "$journal" ] || fail "the job was not journaled in the user's data folder"

echo "== the Start-menu shortcut"
[ -f "$shortcut" ] || fail "no shortcut at $shortcut"
/usr/bin/python3 "$(dirname "$0")/shell_link.py" "$shortcut" >"$prefix/shortcut.txt"
cat "$prefix/shortcut.txt"
grep -qx 'working_dir=C:\\RateDesk\\ratedesk' "$prefix/shortcut.txt" ||
  fail "the shortcut does not start in the install folder"
grep -qi 'ratedesk\.exe' "$prefix/shortcut.txt" || fail "the shortcut does not start ratedesk.exe"

echo "== upgrade over an edited port_codes.xlsx"
printf 'edited by the user\n' >>"$folder/port_codes.xlsx"
cp "$folder/port_codes.xlsx" "$prefix/edited.xlsx"
rm "$folder/ratedesk.exe"
run "$setup" /S '/D=C:\RateDesk\ratedesk'
settle
[ -f "$folder/ratedesk.exe" ] || fail "the upgrade did not install the program"
cmp -s "$folder/port_codes.xlsx" "$prefix/edited.xlsx" || fail "the upgrade replaced the user's port_codes.xlsx"

echo "== silent uninstall"
run "$folder/uninstall.exe" /S
settle
for f in ratedesk.exe loginWindow.ui UserInterface.ui Ondrel.ico uninstall.exe; do
  [ ! -e "$folder/$f" ] || fail "$f is still there after the uninstall"
done
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
cmp -s "$folder/port_codes.xlsx" "$prefix/edited.xlsx" || fail "the uninstall took the user's port_codes.xlsx"
[ -f "$folder/hyundai-sample_Filled.xls" ] || fail "the uninstall took the user's outputs"
[ -f "$journal" ] || fail "the uninstall took the job journal"

echo "== without /D, into the user's local programs folder"
run "$setup" /S
settle
[ -f "$home/AppData/Local/Programs/ratedesk/ratedesk.exe" ] || fail "not installed into %LOCALAPPDATA%\\Programs\\ratedesk"
echo "installer: all checks passed"
