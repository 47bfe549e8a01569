#!/usr/bin/env bash
# Generates the large sheets (once) and runs the whole-job benchmark on each
# converter that has one.
#   bash bench/run-jobs.sh [BUILD_DIR] [WORK_DIR] [JOB...]
# BUILD_DIR defaults to build-release, WORK_DIR to /tmp/ratedesk-bench, the
# jobs to all five. CHECK=1 first converts each sheet once with ours and with
# the yardstick and checks that their outputs hold the same cells.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
work=${2:-/tmp/ratedesk-bench}
shift $(($# < 2 ? $# : 2))
jobs=("$@")
[[ ${#jobs[@]} -gt 0 ]] || jobs=(hyundai hapag hsud oocl msc)
generate="$build/bench/ratedesk_generate_sheets"
root=$PWD
ratedesk="$root/$build/cli/ratedesk"
mkdir -p "$work"
[[ -f $work/hyundai-50k.xlsx ]] ||
  "$generate" hyundai 50000 examples/hyundai-sample.xlsx "$work/hyundai-50k.xlsx"
for job in hapag hsud oocl msc; do
  [[ -f $work/$job-50k.xlsx ]] || "$generate" "$job" 50000 "$work/$job-50k.xlsx"
done
[[ -f $work/ports-20k.xlsx ]] || "$generate" ports 20000 "$work/ports-20k.xlsx"
echo "commit $(git rev-parse --short HEAD), $(nproc) cores"

# Ours and the yardstick on copies of the sheet, each in a folder of its own,
# then their outputs compared cell for cell.
check() {
  local job=$1 folder="$work/check-$1" name="$1-50k"
  rm -rf "$folder" && mkdir -p "$folder/ours" "$folder/python" "$folder/data"
  for side in ours python; do
    cp "$work/$name.xlsx" "$folder/$side/"
    cp "$work/ports-20k.xlsx" "$folder/$side/port_codes.xlsx"
  done
  (cd "$folder/ours" && RATEDESK_DATA_DIR="$folder/data" RATEDESK_DATABASE_URL= \
    XDG_CONFIG_HOME="$folder" "$ratedesk" convert "$job" "$name.xlsx" >/dev/null)
  (cd "$folder/python" && /usr/bin/python3 "$root/bench/yardstick.py" "$job" "$name.xlsx")
  local outputs=("${name}_Filled.xls" "${name}_CubicValues.xls")
  [[ $job == msc ]] && outputs=("${name}_Filled.xlsx" "${name}_Cubicval.xlsx")
  for output in "${outputs[@]}"; do
    /usr/bin/python3 bench/same-outputs.py "$folder/ours/$output" "$folder/python/$output"
  done
  rm -rf "$folder"
}

bench=("$build/bench/ratedesk_job_bench" --repeat "${REPEAT:-5}" "$ratedesk" bench/yardstick.py)
for job in "${jobs[@]}"; do
  [[ ${CHECK:-0} == 1 ]] && check "$job"
  if [[ $job == hyundai ]]; then
    "${bench[@]}" hyundai "$work/hyundai-50k.xlsx"
  else
    "${bench[@]}" "$job" "$work/$job-50k.xlsx" "$work/ports-20k.xlsx"
  fi
done
