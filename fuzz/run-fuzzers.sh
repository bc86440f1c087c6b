#!/usr/bin/env bash
# Runs every fuzz target of a build for a set time, one after the other, on
# seed corpora taken from tests/data, resources/lang and fuzz/seeds, then
# prints each target's executions per second and coverage.
#
#   fuzz/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
#
# FUZZ_SEED fixes libFuzzer's random seed (CI uses 1 so a run can be repeated).
# FUZZ_FRESH=1 starts from the seeds alone instead of the corpus kept in
# BUILD_DIR/fuzz-corpus from earlier runs. An input that crashes, hangs or
# blows up memory is kept in BUILD_DIR/fuzz-findings and the script fails.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2

seeds_of() {
    case "$1" in
    dxf) echo tests/data/library/samples/dxf fuzz/seeds/dxf ;;
    dat) echo tests/data/library/samples/dat tests/data/cutting ;;
    plt) echo tests/data/library/samples/plt ;;
    eps) echo tests/data/library/samples/eps ;;
    svg) echo tests/data/library/samples/svg tests/data/library/cairo ;;
    language) echo resources/lang ;;
    picture) echo fuzz/seeds/picture tests/data/images ;;
    *) echo "fuzz/seeds/$1" ;;
    esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for exe in "$build"/fuzz_*; do [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $build" >&2
    exit 1
fi

mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"
failed=0
summary=()
for name in "${targets[@]}"; do
    exe="$build/fuzz_$name"
    corpus="$build/fuzz-corpus/$name"
    [ "${FUZZ_FRESH:-0}" = 1 ] && rm -rf "$corpus"
    mkdir -p "$corpus"
    dirs=()
    for d in $(seeds_of "$name"); do [ -d "$d" ] && dirs+=("$d"); done
    log="$build/fuzz-logs/$name.log"
    echo "== fuzz_$name: ${seconds} s on ${dirs[*]:-no seeds}"
    "$exe" "$corpus" "${dirs[@]}" -max_total_time="$seconds" -max_len=65536 -timeout=60 -rss_limit_mb=2048 \
        -seed="${FUZZ_SEED:-0}" -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" >"$log" 2>&1
    status=$?
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(echo "$last" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.*corp: \([0-9]*\).*/\1/p')
    if [ $status -eq 0 ]; then result=clean; else result="FINDING (exit $status)"; failed=1; fi
    summary+=("$(printf '%-10s %10s runs %8s exec/s  cov %6s  ft %7s  corpus %6s  %s' \
        "$name" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result")")
    if [ $status -ne 0 ]; then
        grep -E 'ERROR|runtime error|promise broken|SUMMARY|Test unit written' "$log" | head -20
    fi
done
echo "== fuzzing summary (${seconds} s per target)"
printf '%s\n' "${summary[@]}"
exit $failed
