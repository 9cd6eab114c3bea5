#!/usr/bin/env bash
# stripped-program-test.sh PROGRAM NM OBJDUMP SOURCE_DIR: the program the packages
# ship (packaging/CMakeLists.txt) has no symbols; its symbols are in PROGRAM.debug
# beside it, which the program's debug link names. A Windows program's version
# resource carries the copyright line that its About box shows (res/Copyright.h).
set -euo pipefail
program=$1 nm=$2 objdump=$3 source_dir=$4
fail() {
    echo "stripped-program-test.sh: $1" >&2
    exit 1
}
[ -f "$program" ] || fail "no $program"
name=$(basename "$program")

# (grep reads to the end: an early exit would break the pipe, and pipefail the test)
"$nm" "$program" 2>&1 | grep 'no symbols' >/dev/null || fail "$name has symbols: not stripped"
[ -f "$program.debug" ] || fail "no $name.debug beside $name"
[ "$("$nm" "$program.debug" 2>/dev/null | wc -l)" -gt 100 ] ||
    fail "$name.debug holds (almost) no symbols"
# The section's first bytes are the file name the link names, ended by a NUL.
link=$("$objdump" -s -j .gnu_debuglink "$program" 2>/dev/null |
    awk '/^ [0-9a-f]+ / { for (i = 2; i <= 5; i++) if ($i ~ /^[0-9a-f]+$/) printf "%s", $i }' |
    python3 -c 'import sys; print(bytes.fromhex(sys.stdin.read()).split(b"\0")[0].decode())')
[ "$link" = "$name.debug" ] || fail "the debug link names '$link', not $name.debug"

if [[ $name == *.exe ]]; then
    copyright=$(sed -n 's/^#define MOBRIK_COPYRIGHT "\(.*\)"$/\1/p' "$source_dir/res/Copyright.h")
    [ -n "$copyright" ] || fail "no MOBRIK_COPYRIGHT in res/Copyright.h"
    # The version resource's strings are UTF-16: each value follows its name.
    legal=$(strings -e l "$program" | grep -x -A1 LegalCopyright | sed -n 2p)
    [ "$legal" = "$copyright" ] || fail "version resource LegalCopyright '$legal', not '$copyright'"
    strings "$program" | grep -xF "$copyright" >/dev/null || fail "the About box's '$copyright' is not in $name"
fi
echo "ok: $name stripped ($(stat -c %s "$program") bytes), its symbols in $name.debug"
