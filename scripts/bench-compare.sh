#!/usr/bin/env bash
# Runs the same benchmarks of two builds side by side: REVISION, built from a checkout of its own in
# build/compare/<revision> (kept for the next run), and this work tree, built by the release preset in
# build/release. The two programs take turns, ROUNDS times each (default 3), so that a busy machine slows
# both alike; each benchmark's median over the rounds is printed for both, with the ratio of this work
# tree to REVISION: its time, and each counter it reports (the keep-up benchmark's kept_up_%).
# Usage: scripts/bench-compare.sh REVISION [FILTER] [ROUNDS], for example
#   scripts/bench-compare.sh 493af8f 'Keeps|Tick'
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

revision=${1:?usage: scripts/bench-compare.sh REVISION [FILTER] [ROUNDS]}
filter=${2:-.}
rounds=${3:-3}
commit=$(git rev-parse --short=12 "$revision^{commit}")

scripts/setup-debian.sh test >/dev/null
# This work tree's benchmarks.
cmake --preset release >/dev/null
cmake --build --preset release --target xscale_bench qzt_sim >/dev/null

# REVISION's, in a detached checkout; its own CMake files say how it builds.
compare=$root/build/compare/$commit
if [ ! -d "$compare/source" ]; then
    git worktree prune
    git worktree add --detach "$compare/source" "$commit" >/dev/null
fi
cmake -S "$compare/source" -B "$compare/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DXSCALE_TEST_PROCESSORS=OFF >/dev/null
cmake --build "$compare/build" --target xscale_bench qzt_sim >/dev/null

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for round in $(seq "$rounds"); do
    for side in old new; do
        if [ $side = old ]; then program=$compare/build/bin/xscale_bench; else program=$root/build/release/bin/xscale_bench; fi
        echo "round $round/$rounds: $side" >&2
        # A revision whose benchmarks crash on the way out, their results written, is still compared.
        QT_QPA_PLATFORM=offscreen "$program" --benchmark_filter="$filter" --benchmark_format=json \
            --benchmark_out="$results/$side-$round.json" --benchmark_out_format=json >/dev/null ||
            python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$results/$side-$round.json"
    done
done

python3 - "$results" "$commit" "$rounds" <<'PYTHON'
import json, statistics, sys
from pathlib import Path

folder, commit, rounds = Path(sys.argv[1]), sys.argv[2], int(sys.argv[3])
# Figures not to compare: what the benchmark library reports of its own running.
skipped = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
           "family_index", "per_family_instance_index", "time_unit", "aggregate_name", "aggregate_unit",
           "cpu_time", "error_occurred", "error_message", "label"}

def figures(side):
    found = {}
    for round in range(1, rounds + 1):
        for row in json.loads((folder / f"{side}-{round}.json").read_text())["benchmarks"]:
            for key, value in row.items():
                if key not in skipped and isinstance(value, (int, float)):
                    name = "time (" + row.get("time_unit", "ns") + ")" if key == "real_time" else key
                    found.setdefault(row["name"], {}).setdefault(name, []).append(value)
    return found

old, new = figures("old"), figures("new")
print(f"{'benchmark':58} {'figure':18} {commit:>14} {'this tree':>14} {'ratio':>8}")
for benchmark in new:
    for figure, values in new[benchmark].items():
        before = old.get(benchmark, {}).get(figure)
        after = statistics.median(values)
        if before is None:
            print(f"{benchmark:58} {figure:18} {'-':>14} {after:14.4g} {'-':>8}")
            continue
        before = statistics.median(before)
        ratio = f"{after / before:.3f}" if before else "-"
        print(f"{benchmark:58} {figure:18} {before:14.4g} {after:14.4g} {ratio:>8}")
PYTHON
