#!/bin/sh
# The command line on sheets in a folder whose path is longer than MAX_PATH
# (260): a sheet at a path of over 300 characters converts with both outputs
# beside it, a batch walks that folder, the check's and the comparison's
# pages are saved there, the journal lives there too, and no temporary file
# or commit marker is left. Wine does not hold programs to MAX_PATH, but the
# C runtime's folder listing does: before the long form, the batch listed
# the current folder instead.
#   long_paths_test.sh WINE_RUN PROGRAM.com EXAMPLE.xlsx WORK_DIR
set -eu
wine_run=$1 program=$2 example=$3 work=$4

fail() { echo "FAILED: $*" >&2; exit 1; }
rm -rf "$work"
folder=$work
while [ ${#folder} -lt 290 ]; do folder=$folder/a-folder-with-a-rather-long-name-0123456789; done
mkdir -p "$folder"
cp "$example" "$folder/hyundai-sample.xlsx"
cp "$example" "$folder/march.xlsx"
sheet="Z:$folder/hyundai-sample.xlsx"
[ ${#sheet} -gt 300 ] || fail "the sheet's path has only ${#sheet} characters"
echo "the sheet's path: ${#sheet} characters"
export RATEDESK_DATA_DIR="Z:$folder/data"
run() { "$wine_run" "$program" "$@"; }

echo "== convert"
run convert hyundai "$sheet" >"$work/convert.json" || fail "the conversion failed"
for output in hyundai-sample_Filled.xls hyundai-sample_CubicValues.xls; do
  [ -s "$folder/$output" ] || fail "no $output beside the sheet"
done
[ -s "$folder/data/journal.sqlite" ] || fail "no journal in the data folder"

echo "== a batch of the folder"
run convert auto "Z:$folder" --json >"$work/batch.json" || { cat "$work/batch.json"; fail "the batch failed"; }
cat "$work/batch.json"
grep -q '"totals":{"converted":2,"failed":0' "$work/batch.json" || fail "the batch did not convert both sheets"
grep -q 'march.xlsx' "$work/batch.json" || fail "the batch did not find march.xlsx"
for output in march_Filled.xls march_CubicValues.xls; do
  [ -s "$folder/$output" ] || fail "no $output beside march.xlsx"
done

echo "== the check's page"
run check "Z:$folder/hyundai-sample_Filled.xls" --report "Z:$folder/check.html" >/dev/null ||
  fail "the check failed"
[ -s "$folder/check.html" ] || fail "no check page"

echo "== the comparison's page"
run compare "$sheet" "Z:$folder/march.xlsx" --report "Z:$folder/rate_changes.html" >/dev/null ||
  fail "the comparison failed"
for output in hyundai-sample_Filled_updated.xlsx hyundai-sample_CubicValues_updated.xlsx rate_changes.html; do
  [ -s "$folder/$output" ] || fail "no $output"
done

echo "== what changed"
run changes "Z:$folder/hyundai-sample_Filled.xls" "Z:$folder/march_Filled.xls" \
  --report "Z:$folder/changes.html" >/dev/null || fail "the changes failed"
[ -s "$folder/changes.html" ] || fail "no changes page"

left=$(find "$work" -name '.ratedesk-*')
[ -z "$left" ] || fail "left behind: $left"
echo "long paths: passed"
