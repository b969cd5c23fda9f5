#!/usr/bin/env bash
# `make fuzz`: builds the libFuzzer targets with clang (ASan and UBSan) and
# runs them one after another, each for FUZZ_SECONDS (default 60), so that a
# shared machine keeps a core free. New inputs go to $BUILD/fuzz/corpus, the
# committed seeds are only read; a finding stops with its input saved under
# $BUILD/fuzz/findings. Set FUZZ_TARGETS to run only some targets.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-build}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
OUT=$BUILD/fuzz
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=${FUZZ_TARGETS:-trailer extract tokens language_file lists switches publication descriptor_texts branding}
JOBS=${JOBS:-2}

command -v clang++ >/dev/null || { echo "make fuzz needs clang (make bootstrap)"; exit 1; }
cmake -S "$ROOT/tests/fuzz" -B "$OUT" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE= >/dev/null
cmake --build "$OUT" -j"$JOBS" >"$OUT/build.log" 2>&1 || { tail -n 40 "$OUT/build.log"; exit 1; }

mkdir -p "$OUT/findings" "$OUT/logs"
# cov: edges reached, of the edges instrumented; ft: features (edges with hit counts).
printf '%-14s %12s %8s %12s %6s %8s\n' target executions exec/s cov ft seconds
status=0
for target in $TARGETS; do
    corpus=$OUT/corpus/$target
    log=$OUT/logs/$target.log
    mkdir -p "$corpus"
    # The replay's seeds are read, never written: new inputs go to $corpus.
    if ! "$OUT/fuzz_$target" "$corpus" "$ROOT/tests/fuzz/corpus/$target" \
        -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$OUT/findings/$target-" >"$log" 2>&1; then
        status=1
        echo "$target: FINDING, see $log and $OUT/findings/"
        grep -E 'check failed|ERROR|SUMMARY' "$log" | head -n 5
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1)
    cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    edges=$(sed -n 's/.*Loaded 1 modules *(\([0-9]*\) inline 8-bit counters.*/\1/p' "$log")
    printf '%-14s %12s %8s %12s %6s %8s\n' "$target" "${runs:-?}" "${rate:-?}" \
        "${cov:-?}/${edges:-?}" "${ft:-?}" "$SECONDS_EACH"
done
exit $status
