#!/bin/sh
# The Windows installer under wine, as a user meets it, in a fresh prefix:
# the installer's version, silent install into a chosen folder and into the
# default one, the entry in the list of installed programs, the installed
# command line run from its folder, the Start-menu shortcut, an upgrade over
# an edited port-code table with a roll-out's addresses, a silent uninstall.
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

echo "== the installer's own version"
wrestool -x --raw -t 16 "$setup" | /usr/bin/python3 -c '
import re, sys
text = sys.stdin.buffer.read().decode("utf-16-le", "replace")
# Each value follows its name after one or two characters of padding.
for name, value in (("ProductName", "ratedesk"), ("ProductVersion", sys.argv[1])):
    assert re.search(name + "\0+" + re.escape(value) + "\0", text), name
' "$version" || fail "the installer carries no version information for $version"

echo "== silent install into C:/RateDesk/ratedesk"
run "$setup" /S '/D=C:\RateDesk\ratedesk'
settle
[ ! -e "$folder/ratedesk.ini" ] || fail "an install without addresses wrote ratedesk.ini"

echo "== the entry in the list of installed programs"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ratedesk'
run reg query "$key" | tr -d '\r' >"$prefix/entry.txt"
cat "$prefix/entry.txt"
for value in "DisplayName REG_SZ ratedesk" "DisplayVersion REG_SZ $version" "Publisher REG_SZ ratedesk" \
  'DisplayIcon REG_SZ C:\RateDesk\ratedesk\ratedesk.exe,0'; do
  set -- $value
  grep -qF "$1    $2    $3" "$prefix/entry.txt" || fail "the entry has no $1 $3"
done
size=$(awk '$1 == "EstimatedSize" {print $3}' "$prefix/entry.txt")
[ -n "$size" ] && [ $((size)) -gt 1000 ] || fail "EstimatedSize is ${size:-missing} (KB)"
for f in ratedesk.exe ratedesk.com loginWindow.ui UserInterface.ui Ondrel.ico port_codes.xlsx uninstall.exe; do
  [ -f "$folder/$f" ] || fail "$f is not in the install folder"
done

echo "== the installed program, its command line ratedesk.com"
out=$(cd "$folder" && run "$folder/ratedesk.com" --version)
echo "$out" | grep -q "$version" || fail "--version said: $out"
cp "$example" "$folder/hyundai-sample.xlsx"
out=$(cd "$folder" && run "$folder/ratedesk.com" convert hyundai hyundai-sample.xlsx)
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
# An old program in the way (not running): replaced.
printf 'old program\n' >"$folder/ratedesk.exe"
run "$setup" /S /AUTHURL=https://auth.example.com/api /DATABASEURL=https://db.example.com '/D=C:\RateDesk\ratedesk'
settle
[ "$(head -c 2 "$folder/ratedesk.exe")" = MZ ] || fail "the upgrade did not install the program"
cmp -s "$folder/port_codes.xlsx" "$prefix/edited.xlsx" || fail "the upgrade replaced the user's port_codes.xlsx"

echo "== a roll-out's addresses, given to the installer"
tr -d '\r' <"$folder/ratedesk.ini" >"$prefix/ini.txt"
cat "$prefix/ini.txt"
/usr/bin/python3 -c '
import configparser, sys
ini = configparser.ConfigParser()
ini.read(sys.argv[1])
assert ini["auth"]["base_url"] == "https://auth.example.com/api", dict(ini["auth"])
assert ini["joblog"]["database_url"] == "https://db.example.com", dict(ini["joblog"])
' "$prefix/ini.txt" || fail "the switches did not reach ratedesk.ini"

echo "== silent uninstall"
run "$folder/uninstall.exe" /S
settle
for f in ratedesk.exe ratedesk.com loginWindow.ui UserInterface.ui Ondrel.ico uninstall.exe; do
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
