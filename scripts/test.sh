#!/usr/bin/env bash
# Installs what the tests need, builds, starts a private X server, window
# manager and sound server, runs the whole suite, then the unit tests again
# under AddressSanitizer + UndefinedBehaviorSanitizer, then the fuzzers.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh" || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
# Each stage says how long it took, so a slow one shows in the log.
stage_start=$(date +%s)
stage() {
  local now; now=$(date +%s)
  echo "== $1 (previous stage took $((now - stage_start)) s)"
  stage_start=$now
}
# Line tables are all a failing test's backtrace needs, and full debug
# information costs a fifth of the build; -O1 compiles faster than -O2 and
# runs the tests as fast. The benchmarks are built and run on their own
# (build/bench/), not here.
# gold links the hundred test programs in a fraction of ld's time.
link="-fuse-ld=gold"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVISTREL_BUILD_BENCH=OFF \
    -DCMAKE_EXE_LINKER_FLAGS="$link" >/dev/null || exit 1
cmake --build build -j"$jobs" || exit 1

. "$root/scripts/services.sh"
trap vistrel_stop_services EXIT
vistrel_start_x || exit 1
vistrel_start_sound || exit 1

status=0
stage "tests"
# The unit tests are offscreen and share nothing: two at a time. The rest
# share one display and one sound server: one after another.
ctest --test-dir build -L unit -j"$jobs" --output-on-failure --timeout 300 || status=1
ctest --test-dir build -LE unit --output-on-failure --timeout 300 || status=1

stage "fuzzers"
if ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  "$root/scripts/run_fuzz.sh" "${VISTREL_FUZZ_SECONDS:-10}" || status=1
else
  echo "skipped: clang's libFuzzer runtime is not installed"
fi

stage "unit tests under ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
    -DVISTREL_SANITIZE=ON -DVISTREL_BUILD_BENCH=OFF -DCMAKE_EXE_LINKER_FLAGS="$link" >/dev/null || exit 1
# Only what the unit tests need: their names are their targets.
unit_targets=$(ctest --test-dir build-asan -N -L unit | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build build-asan -j"$jobs" --target $unit_targets || exit 1
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit -j"$jobs" --output-on-failure --timeout 300 || status=1
stage "done"

exit $status
