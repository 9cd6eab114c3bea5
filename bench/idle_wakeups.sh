#!/usr/bin/env bash
# bench/idle_wakeups.sh [BUILD_DIR] [SECONDS]: how often the program wakes while it
# waits in the tray between checks. The release program (default build/linux) runs on
# a private Xvfb with a tray host, keyring, audio server and Dovecot, started at login
# (--tray) with a stored account and a period of 60 minutes; once its first check
# (15 s after the start) has ended and its worker thread is gone, the context
# switches of all its threads are counted for SECONDS (default 60). Target: 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)
seconds=${2:-60}
fixtures=$root/tests/fixtures

if [ -z "${MOBRIK_DOVECOT_PORT:-}" ]; then
    cmake --build "$build" --target mobrik mobrik_demo_account >/dev/null
    exec "$fixtures/with-xvfb.sh" "$fixtures/with-trayer.sh" "$fixtures/with-keyring.sh" \
        "$fixtures/with-pulse.sh" "$fixtures/with-dovecot.sh" "$0" "$build" "$seconds"
fi

export QT_QPA_PLATFORM=xcb
printf '%s\n' "$MOBRIK_DOVECOT_PASSWORD" |
    "$build/mobrik-demo-account" "$MOBRIK_DOVECOT_HOST:$MOBRIK_DOVECOT_PORT" \
        "$MOBRIK_DOVECOT_USER" 60
"$build/mobrik" --tray &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

threads() { ls "/proc/$pid/task" | wc -l; }
switches() { # every thread's voluntary and involuntary switches, summed
    cat /proc/"$pid"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
# The first check comes 15 s after the start and ends with the server's "Logged out";
# its thread ends with it, and the animation's and the revert's timers soon after.
deadline=$((SECONDS + 60))
until grep -q "Logged out" "$MOBRIK_DOVECOT_LOG" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "idle_wakeups: no check within 60 s" >&2; exit 1; }
    sleep 1
done
sleep 5
before=$(switches)
threads_before=$(threads)
sleep "$seconds"
after=$(switches)
printf 'idle wake-ups: %d context switches in %d s over %d threads (%.1f a minute; target 0)\n' \
    $((after - before)) "$seconds" "$threads_before" \
    "$(awk -v n=$((after - before)) -v s="$seconds" 'BEGIN { print n * 60 / s }')"
