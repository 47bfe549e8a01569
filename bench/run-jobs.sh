#!/usr/bin/env bash
# Generates the large Hyundai sheet (once) and runs the whole-job benchmark.
#   bash bench/run-jobs.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build-release, WORK_DIR to /tmp/ratedesk-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
work=${2:-/tmp/ratedesk-bench}
mkdir -p "$work"
if [[ ! -f $work/hyundai-50k.xlsx ]]; then
  "$build/bench/ratedesk_generate_sheets" hyundai 50000 examples/hyundai-sample.xlsx \
    "$work/hyundai-50k.xlsx"
fi
echo "commit $(git rev-parse --short HEAD), $(nproc) cores"
"$build/bench/ratedesk_job_bench" --repeat "${REPEAT:-5}" "$build/cli/ratedesk" \
  "$work/hyundai-50k.xlsx" bench/hyundai_yardstick.py
