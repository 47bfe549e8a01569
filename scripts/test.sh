#!/usr/bin/env bash
# Installs what is missing, builds ratedesk twice (plain, and with ASan +
# UBSan) and runs every test in both builds under a virtual X server; then
# cross-builds Qt (once, cached), the program and its installer for Windows
# and runs the Windows tests under wine (scripts/build-windows.sh installs
# the toolchain, wine and NSIS). RATEDESK_JOBS limits the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${RATEDESK_JOBS:-$(nproc 2>/dev/null || echo 2)}
for variant in release sanitize; do
  dir=build-$variant
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [[ $variant == sanitize ]] && flags+=(-DRATEDESK_SANITIZE=ON)
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
# RATEDESK_REQUIRE_CORPUS=1 (as .ci/run sets it) makes the corpus tests fail
# instead of skipping when ../shared/corpus is absent.
for variant in release sanitize; do
  echo "== tests: $variant build"
  # -noreset: the server otherwise resets whenever its last client leaves,
  # and a test program connecting just then is turned away.
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
    ctest --test-dir "build-$variant" --output-on-failure -j "$jobs" --timeout 600
done

echo "== Windows build (mingw-w64)"
RATEDESK_JOBS=$jobs bash scripts/build-windows.sh build-windows
echo "== tests: Windows build, under wine"
ctest --test-dir build-windows -L windows --output-on-failure -j "$jobs" --timeout 600
