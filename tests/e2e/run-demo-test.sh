#!/usr/bin/env bash
# run-demo-test.sh [--windows]: the start command of README.md (tools/run.sh) with
# its demo, as a new user runs it but without questions (--demo --no-wait), on the
# display of with-xvfb.sh: it must build, start the demo mailbox, store its account
# and start the applet, saying "demo stored, applet started"; the store must then
# hold the demo's account. Linux: inside with-keyring.sh (a private HOME). Windows:
# in the Wine prefix MOBRIK_RUN_WINEPREFIX (run.sh's own, build/wine-run, is the
# user's and stays untouched).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/lib.sh"
fixture_dir dir run-demo
fail() {
    echo "run-demo-test.sh: $1" >&2
    sed 's/^/  | /' "$dir/out" >&2
    exit 1
}

status=0
"$root/tools/run.sh" "$@" --demo --no-wait </dev/null >"$dir/out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "tools/run.sh $* --demo --no-wait ended with $status"
grep -qx "demo stored, applet started" "$dir/out" || fail "no \"demo stored, applet started\""
server=$(sed -n 's/^The demo mailbox runs on \([^;]*\);.*/\1/p' "$dir/out")
[ -n "$server" ] || fail "it did not say where the demo mailbox runs"

if [ "${1:-}" = --windows ]; then
    . "$root/tools/wine-env.sh" "$MOBRIK_RUN_WINEPREFIX"
    fixture_at_exit wine_env_stop
    stored=$(wine reg query 'HKCU\Software\Halvenox\mobrik\Account' 2>/dev/null | tr -d '\r')
    value() { awk -v name="$1" '$1 == name { print $3 }' <<<"$stored"; }
    kind() { awk -v name="$1" '$1 == name { print $2 }' <<<"$stored"; }
else
    stored=$(cat "$XDG_CONFIG_HOME/Halvenox/mobrik.ini")
    # QSettings quotes a value that holds some of its special characters.
    value() { sed -n "s/^$1=//p" <<<"$stored" | sed 's/^"\(.*\)"$/\1/'; }
    kind() { value "$1" | grep -q '^@ByteArray(' && echo REG_BINARY; }
fi
[ "$(value Url)" = "$server" ] || fail "the stored server is '$(value Url)', not $server: $stored"
[ "$(value Username)" = mobrik-demo ] || fail "the stored user is '$(value Username)': $stored"
[ "$(kind Password)" = REG_BINARY ] || fail "no protected password is stored: $stored"
echo "tools/run.sh $* --demo --no-wait: the demo's account ($server) stored, the applet started"
