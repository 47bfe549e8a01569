#!/bin/sh
# Runs a program under wine with the display scaled as Windows keeps the
# setting: LogPixels in HKCU\Control Panel\Desktop (96 is 100 %, 120 is
# 125 %, 144 is 150 %, 192 is 200 %). The program learns it from
# RATEDESK_TEST_LOGPIXELS too, to know what to expect.
#   display_scale_test.sh LOGPIXELS WINE_RUN PROGRAM [ARGS...]
set -eu
dpi=$1 wine_run=$2
shift 2
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
RATEDESK_TEST_LOGPIXELS=$dpi exec "$wine_run" "$@"
