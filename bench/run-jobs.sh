#!/usr/bin/env bash
# Generates the large sheets (once) and runs the whole-job benchmark on each
# converter that has one.
#   bash bench/run-jobs.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build-release, WORK_DIR to /tmp/ratedesk-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
work=${2:-/tmp/ratedesk-bench}
generate="$build/bench/ratedesk_generate_sheets"
mkdir -p "$work"
[[ -f $work/hyundai-50k.xlsx ]] ||
  "$generate" hyundai 50000 examples/hyundai-sample.xlsx "$work/hyundai-50k.xlsx"
[[ -f $work/hapag-50k.xlsx ]] || "$generate" hapag 50000 "$work/hapag-50k.xlsx"
[[ -f $work/hsud-50k.xlsx ]] || "$generate" hsud 50000 "$work/hsud-50k.xlsx"
[[ -f $work/ports-20k.xlsx ]] || "$generate" ports 20000 "$work/ports-20k.xlsx"
echo "commit $(git rev-parse --short HEAD), $(nproc) cores"
bench=("$build/bench/ratedesk_job_bench" --repeat "${REPEAT:-5}" "$build/cli/ratedesk"
  bench/yardstick.py)
"${bench[@]}" hyundai "$work/hyundai-50k.xlsx"
"${bench[@]}" hapag "$work/hapag-50k.xlsx" "$work/ports-20k.xlsx"
"${bench[@]}" hsud "$work/hsud-50k.xlsx" "$work/ports-20k.xlsx"
