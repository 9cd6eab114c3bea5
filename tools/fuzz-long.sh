#!/usr/bin/env bash
# fuzz-long.sh [RUNS]: builds the fuzz targets (preset fuzz: clang, libFuzzer, ASan
# and UBSan) and runs each for RUNS inputs (default 10,000,000), starting from the
# kept corpus in tests/fuzz/corpus/. A failing input is left in the current folder
# as crash-<target>-<hash> and the script fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10000000}
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
status=0
for target in pop3_replies whole_number; do
    echo "== fuzz_$target: $runs inputs"
    log=$(mktemp)
    "$root/tests/fuzz/run-fuzzer.sh" "$root/build/fuzz/tests/fuzz/fuzz_$target" "$target" \
        "$runs" >"$log" 2>&1 || status=1
    # The seed, the final figures and any failure; not every new input found.
    grep -E '^(INFO: Seed|Done|stat::|run-fuzzer|wrong result|==[0-9]+==|SUMMARY)' "$log" || true
    rm -f "$log"
done
exit $status
