#!/usr/bin/env bash
# The main window's GUI thread while a tool works off it: the longest gap
# between two ticks of a 10 ms timer during a 300,000-line Hyundai
# conversion, a comparison of 1,000 pairs and a 20-value robot run, on every
# core and pinned to two (taskset -c 0,1). Needs an X server ($DISPLAY, or
# run under xvfb-run).
#   bash bench/run-gui.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
work=${2:-/tmp/ratedesk-gui-bench}
generate="$PWD/$build/bench/ratedesk_generate_sheets"
bench="$PWD/$build/bench/ratedesk_gui_bench"
mkdir -p "$work"
cp resources/UserInterface.ui resources/Ondrel.ico "$work/"
[[ -f $work/large.xlsx ]] || "$generate" hyundai 300000 examples/hyundai-sample.xlsx "$work/large.xlsx"
# 1,000 pairs: 334 lines a sheet, three rates each, every one paired once.
[[ -f $work/old.xlsx ]] || "$generate" hyundai 334 examples/hyundai-sample.xlsx "$work/old.xlsx"
cp "$work/old.xlsx" "$work/new.xlsx"
# Three header values and 17 in the column.
/usr/bin/python3 - "$work/feed.xlsx" <<'PY'
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
for row in range(1, 21):
    sheet.cell(row=row, column=1, value=f"V{row}")
book.save(sys.argv[1])
PY
cd "$work"
for pin in "" "taskset -c 0,1"; do
  echo "== ${pin:-all cores ($(nproc))}"
  $pin "$bench" convert large.xlsx
  $pin "$bench" compare old.xlsx new.xlsx
  $pin "$bench" feed feed.xlsx
done
