#!/usr/bin/env bash
# with-pop3-on-110.sh [--tls VAR] COMMAND...: forwards 127.0.0.1:110 to the test
# mailbox of with-dovecot.sh (its plain port, MOBRIK_DOVECOT_PORT), runs COMMAND,
# stops the forwarder by PID. With --tls: POP3 over TLS on 127.0.0.1:995 instead,
# showing the certificate in the folder that the environment variable VAR names
# (cert.pem, key.pem; with-oauth-provider.sh's MOBRIK_OAUTH_DIR, whose certificate
# may name the provider's POP3 server too), so that a provider's server name that
# the test's hosts file sends to 127.0.0.1 is reached as the program dials it.
# Only inside in-private-net.sh: ports 110 and 995 of the machine's loopback are not
# ours. Exported: MOBRIK_POP3_LOG, the forwarder's log, with a line "accepting
# connection" for each connection (each check of the applet is one).
set -euo pipefail
. "$(dirname "$0")/../../tools/lib.sh"
if [ "${MOBRIK_PRIVATE_NET:-}" != 1 ] || [ -z "${MOBRIK_DOVECOT_PORT:-}" ]; then
    echo "with-pop3-on-110.sh: run it inside in-private-net.sh and with-dovecot.sh" >&2
    exit 1
fi
listen="TCP-LISTEN:110,bind=127.0.0.1,reuseaddr,fork"
if [ "${1:-}" = "--tls" ]; then
    certificates=${!2:-}
    if [ ! -r "$certificates/cert.pem" ] || [ ! -r "$certificates/key.pem" ]; then
        echo "with-pop3-on-110.sh: $2 names no folder with cert.pem and key.pem" >&2
        exit 1
    fi
    listen="OPENSSL-LISTEN:995,bind=127.0.0.1,reuseaddr,fork,verify=0"
    listen+=",cert=$certificates/cert.pem,key=$certificates/key.pem"
    shift 2
fi
fixture_dir dir p110

export MOBRIK_POP3_LOG=$dir/socat.log
socat -d -d "$listen" "TCP:127.0.0.1:$MOBRIK_DOVECOT_PORT" </dev/null >"$MOBRIK_POP3_LOG" 2>&1 &
pid=$!
fixture_stop_at_exit "$pid"
# A probe of our own would count as a connection: wait for socat to say it listens.
listening() { grep -q "listening on" "$MOBRIK_POP3_LOG"; }
fixture_wait_pid=$pid
if ! fixture_wait_for 10 "the forwarder to listen (${listen%%,*})" listening; then
    echo "with-pop3-on-110.sh: the forwarder did not start:" >&2
    cat "$MOBRIK_POP3_LOG" >&2
    exit 1
fi
fixture_run "$@"
