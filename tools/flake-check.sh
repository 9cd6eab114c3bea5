#!/usr/bin/env bash
# Runs a set of tests N times in a row on a loaded machine and prints, per test, how
# often it failed: a test that fails once in ten here will stop someone's CI.
#   tools/flake-check.sh [-n N] [--cores LIST] [--no-load] [--preset P]... [CTEST OPTION...]
#     -n N          rounds (default 10); every round runs the whole set once, and
#                   every failure counts (not only the first)
#     --cores LIST  pins the tests and the load to these CPUs (taskset -c LIST),
#                   for example 0,1 for a 2-core machine
#     --no-load     no load; by default a parallel build of the Linux program (a
#                   scratch build folder of its own, build/flake-load-*, built again
#                   and again with as many jobs as there are CPUs) runs all the while
#     --preset P    the test presets (default: linux and windows)
#     CTEST OPTION  which tests (default: -L 'gui|e2e', every GUI and end-to-end test)
# The builds of the presets must be there (tools/test.sh makes them). Ends with the
# table, and a non-zero status when any test failed; each round's ctest output is
# kept in build/flake-logs/PRESET-ROUND.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

original=("$@")
rounds=10
cores=""
load=yes
presets=()
selection=()
while [ $# -gt 0 ]; do
    case "$1" in
    -n) rounds=$2 && shift ;;
    --cores) cores=$2 && shift ;;
    --no-load) load=no ;;
    --preset) presets+=("$2") && shift ;;
    *) selection+=("$1") ;;
    esac
    shift
done
[ ${#presets[@]} -gt 0 ] || presets=(linux windows)
[ ${#selection[@]} -gt 0 ] || selection=(-L 'gui|e2e')
if [ -n "$cores" ] && [ "${MOBRIK_FLAKE_PINNED:-}" != 1 ]; then
    exec taskset -c "$cores" env MOBRIK_FLAKE_PINNED=1 "$0" "${original[@]}"
fi

. tools/lib.sh
fixture_dir dir flake

if [ "$load" = yes ]; then
    # A folder of this run's own: two checks may run at once on other CPUs.
    load_dir=build/flake-load-$$
    fixture_at_exit rm -rf "$load_dir"
    echo "Load: building the Linux program again and again in $load_dir ($(nproc) jobs)"
    cmake -S . -B "$load_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOBRIK_TESTS=OFF \
        >"$dir/load.log" 2>&1
    (
        while :; do
            ninja -C "$load_dir" -t clean >/dev/null 2>&1 || true
            ninja -C "$load_dir" -j "$(nproc)" >/dev/null 2>&1 || true
        done
    ) &
    fixture_at_exit stop_load "$!"
fi
# The load's ninja and compilers are the loop's children: each by its PID.
stop_load() {
    local child
    kill -STOP "$1" 2>/dev/null || true
    for child in $(pgrep -P "$1" 2>/dev/null); do
        for grandchild in $(pgrep -P "$child" 2>/dev/null); do kill "$grandchild" 2>/dev/null || true; done
        kill "$child" 2>/dev/null || true
    done
    kill -CONT "$1" 2>/dev/null || true
    fixture_stop "$1"
}

for preset in "${presets[@]}"; do
    if [ "$preset" = windows ]; then
        . tools/wine-env.sh
        wine_env_init
        fixture_at_exit wine_env_stop
    fi
done

logs=build/flake-logs
mkdir -p "$logs"
for preset in "${presets[@]}"; do rm -f "$logs/$preset"-*.log; done
started=$(date +%s)
: >"$dir/results"
for round in $(seq "$rounds"); do
    for preset in "${presets[@]}"; do
        echo "Round $round of $rounds: ctest --preset $preset ${selection[*]}"
        ctest --preset "$preset" "${selection[@]}" --output-junit "$dir/$preset-$round.xml" \
            >"$logs/$preset-$round.log" 2>&1 || true
        # One line per test: preset, name, passed or failed.
        python3 - "$preset" "$dir/$preset-$round.xml" >>"$dir/results" <<'PY'
import sys
import xml.etree.ElementTree as ET
preset, path = sys.argv[1], sys.argv[2]
try:
    cases = ET.parse(path).getroot().iter("testcase")
except (OSError, ET.ParseError):
    print(f"{preset} (ctest-did-not-report) failed")
    raise SystemExit
for case in cases:
    failed = case.get("status") not in ("run", "passed") or case.find("failure") is not None
    print(f"{preset} {case.get('name')} {'failed' if failed else 'passed'}")
PY
        grep -h '\*\*\*' "$logs/$preset-$round.log" | sed 's/^/    /' || true
    done
done
elapsed=$(($(date +%s) - started))

echo
echo "$rounds rounds in $((elapsed / 60)) min $((elapsed % 60)) s$([ -n "$cores" ] && echo ", on CPUs $cores")$([ "$load" = yes ] && echo ", under a parallel build")"
python3 - "$dir/results" <<'PY'
import sys
runs, failures = {}, {}
for line in open(sys.argv[1]):
    preset, name, verdict = line.split()
    runs[(preset, name)] = runs.get((preset, name), 0) + 1
    failures[(preset, name)] = failures.get((preset, name), 0) + (verdict == "failed")
print(f"| {'preset':8} | {'test':32} | runs | failures |")
print(f"|{'-' * 10}|{'-' * 34}|------|----------|")
for key in sorted(runs):
    print(f"| {key[0]:8} | {key[1]:32} | {runs[key]:4} | {failures[key]:8} |")
sys.exit(1 if sum(failures.values()) else 0)
PY
