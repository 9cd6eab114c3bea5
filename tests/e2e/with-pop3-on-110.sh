#!/usr/bin/env bash
# with-pop3-on-110.sh COMMAND...: forwards 127.0.0.1:110 to the test mailbox of
# with-dovecot.sh (MOBRIK_DOVECOT_PORT), runs COMMAND, stops the forwarder by PID.
# Only inside in-private-net.sh: port 110 of the machine's loopback is not ours.
# Exported: MOBRIK_POP3_LOG, the forwarder's log, with a line "accepting
# connection" for each connection (each check of the applet is one).
set -euo pipefail
. "$(dirname "$0")/../../tools/lib.sh"
if [ "${MOBRIK_PRIVATE_NET:-}" != 1 ] || [ -z "${MOBRIK_DOVECOT_PORT:-}" ]; then
    echo "with-pop3-on-110.sh: run it inside in-private-net.sh and with-dovecot.sh" >&2
    exit 1
fi
fixture_dir dir p110

export MOBRIK_POP3_LOG=$dir/socat.log
socat -d -d "TCP-LISTEN:110,bind=127.0.0.1,reuseaddr,fork" "TCP:127.0.0.1:$MOBRIK_DOVECOT_PORT" \
    </dev/null >"$MOBRIK_POP3_LOG" 2>&1 &
pid=$!
fixture_stop_at_exit "$pid"
# A probe of our own would count as a connection: wait for socat to say it listens.
listening() { grep -q "listening on" "$MOBRIK_POP3_LOG"; }
fixture_wait_pid=$pid
if ! fixture_wait_for 10 "the forwarder to listen on 127.0.0.1:110" listening; then
    echo "with-pop3-on-110.sh: the forwarder did not start:" >&2
    cat "$MOBRIK_POP3_LOG" >&2
    exit 1
fi
fixture_run "$@"
