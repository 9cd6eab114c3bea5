#!/usr/bin/env bash
# run-fuzzer.sh FUZZER TARGET RUNS [libFuzzer options...]: runs a libFuzzer program
# for RUNS inputs, starting from tests/fuzz/corpus/TARGET (left as it is: new inputs
# go to a private folder). A failing input is copied to the current folder as
# crash-TARGET-<hash>; keep it in tests/fuzz/regressions/TARGET/ once fixed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=$1 target=$2 runs=$3
shift 3

work=$(mktemp -d "${TMPDIR:-/tmp}/mobrik-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
dict=()
if [ -f "$here/$target.dict" ]; then
    dict=(-dict="$here/$target.dict")
fi

status=0
# The first corpus folder receives what the run finds; the kept corpus is only read.
"$fuzzer" -runs="$runs" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "${dict[@]}" "$@" \
    "$work/corpus" "$here/corpus/$target" || status=$?
for found in "$work"/artifacts/*; do
    [ -e "$found" ] || continue
    kept="crash-$target-$(sha1sum "$found" | cut -c1-12)"
    cp "$found" "$kept"
    echo "run-fuzzer.sh: failing input kept as $PWD/$kept" >&2
    status=1
done
exit $status
