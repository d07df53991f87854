#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ and runs each one: first the inputs that once found a fault
# (fuzz/regressions/<target>/), then a bounded fuzzing run from a copy of its seed corpus.
# Any crash, sanitizer report, failed check, leak or hang makes the script fail.
# Usage: [XSCALE_FUZZ_SECONDS=30] scripts/test-fuzz.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/packages.sh
install_missing clang-14 libclang-rt-14-dev cmake ninja-build

build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -G Ninja
cmake --build "$build" -j "$(nproc)"

seconds=${XSCALE_FUZZ_SECONDS:-30}
if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=(fuzz_typed_numbers fuzz_text_passing fuzz_descriptor fuzz_conversion_averages)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

passed=0
failed=0
failures=()
for target in "${targets[@]}"; do
    binary="$build/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$artifacts"

    shopt -s nullglob
    regressions=(fuzz/regressions/"$target"/*)
    shopt -u nullglob
    if [ ${#regressions[@]} -gt 0 ]; then
        echo "== $target: replaying ${#regressions[@]} kept input(s)"
        if ! "$binary" -artifact_prefix="$artifacts/" "${regressions[@]}"; then
            failed=$((failed + 1))
            failures+=("$target (kept inputs)")
            continue
        fi
    fi

    # The run grows its own copy, so the committed seeds stay as they are; what earlier runs found is kept.
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    for seed in fuzz/corpus/"$target"/*; do
        [ -e "$corpus/${seed##*/}" ] || cp "$seed" "$corpus"/
    done
    echo "== $target: fuzzing for ${seconds}s"
    # libFuzzer reports every new input; keep that in a log and show its final statistics, or on a
    # failure the end of it.
    output="$build/$target.log"
    if "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" > "$output" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$output" || true
        passed=$((passed + 1))
    else
        tail -n 60 "$output"
        failed=$((failed + 1))
        failures+=("$target (input kept in $artifacts/, log in $output)")
    fi
done

for failure in "${failures[@]}"; do
    echo "FAILED: $failure"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
