#!/usr/bin/env bash
# with-pop3-on-110.sh COMMAND...: forwards 127.0.0.1:110 to the test mailbox of
# with-dovecot.sh (MOBRIK_DOVECOT_PORT), runs COMMAND, stops the forwarder by PID.
# Only inside in-private-net.sh: port 110 of the machine's loopback is not ours.
# Exported: MOBRIK_POP3_LOG, the forwarder's log, with a line "accepting
# connection" for each connection (each check of the applet is one).
set -euo pipefail
if [ "${MOBRIK_PRIVATE_NET:-}" != 1 ] || [ -z "${MOBRIK_DOVECOT_PORT:-}" ]; then
    echo "with-pop3-on-110.sh: run it inside in-private-net.sh and with-dovecot.sh" >&2
    exit 1
fi
dir=$(mktemp -d /tmp/p110.XXXXXX)
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export MOBRIK_POP3_LOG=$dir/socat.log
socat -d -d "TCP-LISTEN:110,bind=127.0.0.1,reuseaddr,fork" "TCP:127.0.0.1:$MOBRIK_DOVECOT_PORT" \
    </dev/null >"$MOBRIK_POP3_LOG" 2>&1 &
pid=$!
for _ in $(seq 100); do
    if (exec 3<>/dev/tcp/127.0.0.1/110) 2>/dev/null; then
        status=0
        "$@" || status=$?
        exit "$status"
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
echo "with-pop3-on-110.sh: the forwarder did not start:" >&2
cat "$MOBRIK_POP3_LOG" >&2
exit 1
