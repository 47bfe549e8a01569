#!/bin/sh
# Makes (or brings up to date) the wine prefix PREFIX that RUNNER runs
# programs in, with its wine server kept up for the test run; with --fonts
# it also puts wine's own Tahoma (Debian's fonts-wine) into its Fonts folder.
#
# Debian's wineserver script starts every server with -p0: it quits the
# moment its last program ends, and a program starting in that moment finds
# it going ("recvmsg: Connection reset by peer"). Started here first and kept
# for a minute after the last program, one server serves every test of the
# run, and wine's own services, started by wineboot below with no test's
# output open, stay up between the tests.
#
# Wine draws dialogs in "MS Shell Dlg", which it maps to Tahoma, but wine 8
# finds Tahoma only in the Fonts folder: without it every window is drawn in
# a serif fallback. (On Windows the system's font is Segoe UI.)
#   make_prefix.sh RUNNER PREFIX WINESERVER [--fonts]
set -eu
runner=$1 prefix=$2 wineserver=$3 fonts=${4:-}
mkdir -p "$prefix"
# It refuses to start when the prefix has a server already (one of the last
# run, still waiting): that one serves.
WINEPREFIX=$prefix "$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
"$runner" wineboot --init </dev/null >/dev/null 2>&1
if [ "$fonts" = --fonts ]; then
  folder=$("$runner" winepath -u 'C:\windows\Fonts' </dev/null 2>/dev/null | tr -d '\r')
  mkdir -p "$folder"
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$folder/"
fi
