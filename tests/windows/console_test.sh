#!/bin/sh
# ratedesk.com on a console (wine makes one for a terminal: script(1) gives
# it a pseudo-terminal), as in cmd.exe: non-ASCII names in what it prints
# arrive as those letters, not in the console's OEM code page.
#   console_test.sh WINE_RUN PROGRAM.com WORK_DIR
set -eu
wine_run=$1 program=$2 work=$3

fail() { echo "FAILED: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
# The terminal's own character set is UTF-8, whatever the caller's.
LANG=C.UTF-8 LC_ALL=C.UTF-8 script -qec "'$wine_run' '$program' dump 'Zürich Æøå 東京.xlsx'" /dev/null \
  </dev/null >"$work/console" || true
# Without the terminal's cursor and title sequences; a move to the right
# stands for a space.
sed 's/\x1b\[[0-9]*C/ /g; s/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b\][^\x07]*\x07//g' "$work/console" |
  tr -d '\r' >"$work/text"
cat "$work/text"
grep -q 'ratedesk dump: .*Zürich Æøå 東京\.xlsx' "$work/text" ||
  fail "the console shows the file name otherwise"
echo "console: passed"
