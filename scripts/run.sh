#!/usr/bin/env bash
# Installs what is missing, builds ratedesk and runs its main job: the
# Hyundai conversion of the example rate sheet. The outputs and the job
# record land in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)" --target ratedesk

mkdir -p out
cp examples/hyundai-sample.xlsx out/
export RATEDESK_DATA_DIR=${RATEDESK_DATA_DIR:-$root/out/data}
# The program reads its forms, icon and port-code table from the working directory.
cd build-release/cli
./ratedesk convert hyundai "$root/out/hyundai-sample.xlsx"
echo "outputs: $(ls "$root"/out/hyundai-sample_*.xls | tr '\n' ' ')"
