#!/usr/bin/env bash
# with-pop3s-on-995.sh NAME... -- COMMAND...: POP3 over TLS on 127.0.0.1:995 in front
# of the test mailbox of with-dovecot.sh (its plain port, MOBRIK_DOVECOT_PORT), with a
# certificate for the host names given, made for the run by an authority of its own;
# runs COMMAND, stops the relay by PID. A provider's server name that the test's
# hosts file sends to 127.0.0.1 is then reached where the program dials it, as a
# user's provider would be. Only inside in-private-net.sh: port 995 of the
# machine's loopback is not ours. Exported:
#   MOBRIK_POP3_LOG        the relay's log, a line "accepting connection" for each
#                          connection (each check of the applet is one)
#   MOBRIK_POP3S_CA_FILE   the authority (PEM); nothing trusts it unless told
#                          (tests/e2e/with-trusted-root.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/lib.sh"
if [ "${MOBRIK_PRIVATE_NET:-}" != 1 ] || [ -z "${MOBRIK_DOVECOT_PORT:-}" ]; then
    echo "with-pop3s-on-995.sh: run it inside in-private-net.sh and with-dovecot.sh" >&2
    exit 1
fi
names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    if [[ ! "$1" =~ ^[A-Za-z0-9.-]+$ ]]; then
        echo "with-pop3s-on-995.sh: not a host name: $1" >&2
        exit 2
    fi
    names+=("$1")
    shift
done
[ "${1:-}" = "--" ] && shift
if [ ${#names[@]} -eq 0 ]; then
    echo "usage: with-pop3s-on-995.sh NAME... -- COMMAND..." >&2
    exit 2
fi
cnf=$here/../fixtures/dovecot/openssl.cnf

fixture_dir dir p995
mkdir -m 0700 "$dir/ca"
: >"$dir/ca/index.txt"
echo 01 >"$dir/ca/serial"
cat >"$dir/names.cnf" <<CNF
[pop3s]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = $(printf 'DNS:%s, ' "${names[@]}" | sed 's/, $//')
CNF
{
    CA_DIR=$dir/ca openssl req -x509 -config "$cnf" -extensions authority \
        -subj "/CN=Mobrik POP3 Test Authority" -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
        -nodes -days 2 -keyout "$dir/ca/ca.key" -out "$dir/ca/ca.pem"
    CA_DIR=$dir/ca openssl req -new -config "$cnf" -subj "/CN=${names[0]}" \
        -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$dir/key.pem" -out "$dir/cert.csr"
    CA_DIR=$dir/ca openssl ca -batch -notext -config "$cnf" -extfile "$dir/names.cnf" \
        -extensions pop3s -days 2 -in "$dir/cert.csr" -out "$dir/cert.pem"
} >"$dir/openssl.out" 2>&1 || {
    echo "with-pop3s-on-995.sh: the test certificates could not be made:" >&2
    cat "$dir/openssl.out" >&2
    exit 1
}

export MOBRIK_POP3_LOG=$dir/socat.log
socat -d -d "OPENSSL-LISTEN:995,bind=127.0.0.1,reuseaddr,fork,cert=$dir/cert.pem,key=$dir/key.pem,verify=0" \
    "TCP:127.0.0.1:$MOBRIK_DOVECOT_PORT" </dev/null >"$MOBRIK_POP3_LOG" 2>&1 &
pid=$!
fixture_stop_at_exit "$pid"
# A probe of our own would count as a connection: wait for socat to say it listens.
listening() { grep -q "listening on" "$MOBRIK_POP3_LOG"; }
fixture_wait_pid=$pid
if ! fixture_wait_for 10 "the relay to listen on 127.0.0.1:995" listening; then
    echo "with-pop3s-on-995.sh: the relay did not start:" >&2
    cat "$MOBRIK_POP3_LOG" >&2
    exit 1
fi
export MOBRIK_POP3S_CA_FILE=$dir/ca/ca.pem
fixture_run "$@"
