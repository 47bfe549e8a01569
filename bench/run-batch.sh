#!/usr/bin/env bash
# A Monday's mailbox: 500 sheets of all five carriers at the sizes of the test
# sheets (about 20 lines), five of them large (20,000 lines), converted
#   1. one after another, each by its own `ratedesk convert CARRIER FILE`,
#   2. as one batch, `ratedesk convert auto FOLDER`, on every core,
#   3. as one batch on two cores (taskset -c 0,1),
#   4. as one batch on one core (taskset -c 0);
# then what recognition costs: every sheet read and recognised on one core
# (the batch reads each sheet once and hands that workbook to its converter,
# so the read is the conversion's and only the marks are recognition's).
#   bash bench/run-batch.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
work=${2:-/tmp/ratedesk-batch-bench}
generate="$build/bench/ratedesk_generate_sheets"
ratedesk="$PWD/$build/cli/ratedesk"
carriers=(hyundai oocl hsud hapag msc)
sheets="$work/sheets"
if [[ ! -f $sheets/done ]]; then
  rm -rf "$sheets" && mkdir -p "$sheets"
  "$generate" ports 2000 "$work/port_codes.xlsx"
  for i in $(seq 0 499); do
    carrier=${carriers[$((i % 5))]}
    lines=20
    [[ $i -ge 495 ]] && lines=20000
    # Named as mailboxes name them: nothing says the carrier.
    out="$sheets/attachment $i.xlsx"
    if [[ $carrier == hyundai ]]; then
      "$generate" hyundai "$lines" examples/hyundai-sample.xlsx "$out"
    else
      "$generate" "$carrier" "$lines" "$out"
    fi
    echo "$carrier" > "$sheets/.carrier-$i"
  done
  touch "$sheets/done"
fi
echo "commit $(git rev-parse --short HEAD), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

fresh() {  # a copy of the sheets with the port table, in its own folder
  rm -rf "$work/run" && mkdir -p "$work/run/in" "$work/run/data"
  cp "$sheets"/*.xlsx "$work/run/in/"
  cp "$work/port_codes.xlsx" "$work/run/port_codes.xlsx"
}
run() {
  (cd "$work/run" && RATEDESK_DATA_DIR="$work/run/data" RATEDESK_DATABASE_URL= \
    XDG_CONFIG_HOME="$work/run" "$@")
}
seconds() { local start=$1 end; end=$(date +%s.%N); echo "$end - $start" | bc; }

fresh
start=$(date +%s.%N)
for i in $(seq 0 499); do
  run "$ratedesk" convert "$(cat "$sheets/.carrier-$i")" "in/attachment $i.xlsx" >/dev/null 2>&1 || true
done
one_by_one=$(seconds "$start")
echo "500 separate runs one after another: ${one_by_one} s"

fresh
start=$(date +%s.%N)
run "$ratedesk" convert auto in --json 2>/dev/null | tail -1
batch=$(seconds "$start")
echo "one batch on $(nproc) cores: ${batch} s ($(echo "scale=1; $one_by_one / $batch" | bc)x)"

fresh
start=$(date +%s.%N)
run taskset -c 0,1 "$ratedesk" convert auto in --json 2>/dev/null | tail -1
two=$(seconds "$start")
echo "one batch on 2 cores: ${two} s ($(echo "scale=1; $one_by_one / $two" | bc)x)"

fresh
start=$(date +%s.%N)
run taskset -c 0 "$ratedesk" convert auto in --json 2>/dev/null | tail -1
one=$(seconds "$start")
echo "one batch on 1 core: ${one} s"
"$build/bench/ratedesk_recognition_bench" "$work/run/in" | tee "$work/recognition.json"
/usr/bin/python3 - "$work/recognition.json" "$one" <<'PY'
import json, sys
r = json.load(open(sys.argv[1])); one = float(sys.argv[2])
print(f"recognition's marks on one core: {r['recognising_s'] / one:.1%} of the batch's one-core "
      f"time; the read it shares with the converter: {r['reading_s'] / one:.1%}")
PY
rm -rf "$work/run"
