#!/usr/bin/env bash
# Generates the benchmark workbooks (once) and runs the benchmark.
#   bash bench/run.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build-release (as scripts/test.sh makes it), WORK_DIR
# to /tmp/ratedesk-bench. The .xls needs LibreOffice (soffice) to convert.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
work=${2:-/tmp/ratedesk-bench}
mkdir -p "$work"
if [[ ! -f $work/big.xlsx ]]; then
  "$build/bench/ratedesk_generate_sheets" 200000 45 "$work/big.xlsx"
fi
if [[ ! -f $work/medium.xls ]]; then
  "$build/bench/ratedesk_generate_sheets" 60000 45 "$work/medium.xlsx"
  soffice --headless --convert-to xls --outdir "$work" "$work/medium.xlsx" >/dev/null
fi
"$build/bench/ratedesk_bench" --repeat "${REPEAT:-5}" "$work/big.xlsx" "$work/medium.xls"
