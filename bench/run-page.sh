#!/usr/bin/env bash
# Times the rate-change page in headless chromium: loading it, and loading
# it sorted by its address (#sort=origin, #sort=-percent), against a page of
# no changes (chromium's own start and stop).
#   bash bench/run-page.sh [BUILD_DIR] [ROWS] [REPEAT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
rows=${2:-21429}
repeat=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/ratedesk_report_page" "$rows" "$work/page.html"
"$build/bench/ratedesk_report_page" 0 "$work/empty.html"
sandbox=()
[[ $(id -u) == 0 ]] && sandbox=(--no-sandbox)
best() {  # best wall time of $repeat loads of the address $1, in seconds
  local best=
  for _ in $(seq "$repeat"); do
    local start end
    start=$(date +%s.%N)
    chromium --headless --disable-gpu --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --user-data-dir="$work/profile" \
      "${sandbox[@]}" --dump-dom "$1" >"$work/dom" 2>/dev/null
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-999}" | awk '{t = $2 - $1; print (t < $3 ? t : $3)}')
  done
  echo "$best"
}
empty=$(best "file://$work/empty.html")
printf '%s rows, %s bytes; chromium start and stop %.2f s\n' "$rows" \
  "$(stat -c %s "$work/page.html")" "$empty"
for fragment in "" "#sort=origin" "#sort=-percent"; do
  t=$(best "file://$work/page.html$fragment")
  printf '%-16s %6.2f s (%.2f s above the empty page)\n' "load${fragment:+ $fragment}" "$t" \
    "$(echo "$t $empty" | awk '{print $1 - $2}')"
done
