#!/bin/sh
# Makes (or brings up to date) the wine prefix that RUNNER runs programs in,
# and puts wine's own Tahoma (Debian's fonts-wine) into its Fonts folder.
# Wine draws dialogs in "MS Shell Dlg", which it maps to Tahoma, but wine 8
# finds Tahoma only there: without it every window is drawn in a serif
# fallback. (On Windows the system's font is Segoe UI.)
#   make_prefix.sh RUNNER
set -eu
runner=$1
"$runner" wineboot --init
fonts=$("$runner" winepath -u 'C:\windows\Fonts' | tr -d '\r')
mkdir -p "$fonts"
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
