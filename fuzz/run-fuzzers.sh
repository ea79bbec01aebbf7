#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for a bounded time, two at a time
# on a two-core machine, and fails if any of them finds a crash, a hang, a
# sanitizer report or runaway memory.
#
#   fuzz/run-fuzzers.sh BUILD_DIR SECONDS [--keep] [TARGET...]
#
# New interesting inputs go to a scratch folder; with --keep they are merged
# into the target's corpus in the repository afterwards. A finding is left in
# BUILD_DIR/fuzz-findings/<target>/ for a regression test.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
shift 2
keep=0
if [[ ${1:-} == --keep ]]; then
    keep=1
    shift
fi

source=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS="suppressions=$source/tests/lsan.supp:print_suppressions=0"
results=$build/fuzz-results
findings=$build/fuzz-findings
mkdir -p "$results" "$findings"

run_one() {
    local name=$1 corpus=$2 seeds=$3
    local scratch log=$results/$name.log
    scratch=$(mktemp -d)
    rm -rf "${findings:?}/$name"
    mkdir -p "$findings/$name" "$corpus"
    # A target's dictionary, when it has one, names the tokens of its format.
    local dict=()
    [[ -f $source/fuzz/$name.dict ]] && dict=(-dict="$source/fuzz/$name.dict")
    local status=0
    # -timeout: one input may take at most 10 s; -rss_limit_mb and
    # -malloc_limit_mb: no input may make the process hold more than that.
    "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/$name/" "${dict[@]}" \
        "$scratch" "$corpus" $seeds > "$log" 2>&1 || status=$?
    # The fuzzing's own summary: executions, coverage (edges, features), corpus.
    local summary
    summary=$(grep -m1 -E '^#[0-9]+[[:space:]]+DONE' "$log" |
        sed -E 's/^#([0-9]+)[[:space:]]+DONE[[:space:]]+cov: ([0-9]+) ft: ([0-9]+) corp: ([^ ]+).*exec\/s: ([0-9]+).*/\1 executions (\5 a second), coverage \2 edges \3 features, corpus \4/' || true)
    if [[ $keep == 1 && $status == 0 ]]; then
        "$build/fuzz/$name" -merge=1 "$corpus" "$scratch" >> "$log" 2>&1 || status=$?
    fi
    rm -rf "$scratch"
    if [[ $status == 0 ]]; then
        echo "$name: passed after ${seconds}s: ${summary:-no summary}"
    else
        echo "$name: FAILED (exit $status); log $log, input in $findings/$name/"
        tail -40 "$log"
        return 1
    fi
}
export -f run_one
export build seconds keep results findings source

selected=("$@")
status=0
while IFS='|' read -r name corpus seeds; do
    [[ -z $name ]] && continue
    if ((${#selected[@]})) && [[ ! " ${selected[*]} " == *" $name "* ]]; then
        continue
    fi
    printf '%s\0%s\0%s\0' "$name" "$corpus" "$seeds"
done < "$build/fuzzers.txt" |
    xargs -0 -n 3 -P "$(nproc)" bash -c 'run_one "$@"' _ || status=$?
exit $status
