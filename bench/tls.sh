#!/usr/bin/env bash
# bench/tls.sh [BUILD_DIR]: the CPU time of one check over TLS inside one process
# (bench/check_loop: CPop3Client, as the running program checks) against the floor
# (bench/tls_floor: bare OpenSSL, one context, the roots read once), both against one
# private Dovecot over TLS and trusting the system's roots plus the test authority
# (SSL_CERT_FILE: a bundle of both). CHECKS (default 200) checks a run, ROUNDS
# (default 5) runs of each, taken in turn; the figure of each is the median run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)

if [ -z "${MOBRIK_DOVECOT_POP3S_PORT:-}" ]; then
    cmake --build "$build" --target check_loop tls_floor >/dev/null
    exec "$root/tests/fixtures/with-dovecot.sh" --tls "$0" "$build"
fi

system_roots=/etc/ssl/certs/ca-certificates.crt
[ -r "$system_roots" ] || { echo "tls.sh: $system_roots is missing (ca-certificates)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$system_roots" "$MOBRIK_DOVECOT_CA_FILE" >"$work/roots.pem"
export SSL_CERT_FILE=$work/roots.pem
host=$MOBRIK_DOVECOT_HOST port=$MOBRIK_DOVECOT_POP3S_PORT
user=$MOBRIK_DOVECOT_USER password=$MOBRIK_DOVECOT_PASSWORD
checks=${CHECKS:-200}

ours=() floor=()
for round in $(seq "${ROUNDS:-5}"); do
    ours+=("$("$build/bench/check_loop" "pop3s://$host:$port" "$user" "$password" "$checks" |
        awk '{ print $2 }')")
    floor+=("$("$build/bench/tls_floor" "$host" "$port" "$user" "$password" "$checks" |
        awk '{ print $2 }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m_ours=$(median "${ours[@]}")
m_floor=$(median "${floor[@]}")
echo "roots: $(grep -c 'BEGIN CERTIFICATE' "$SSL_CERT_FILE") certificates; $checks checks a run, median of ${ROUNDS:-5} runs"
printf '%-28s %8.2f ms CPU per check\n' "ours (check_loop)" "$m_ours" "floor (tls_floor)" "$m_floor"
awk -v o="$m_ours" -v f="$m_floor" 'BEGIN { printf "ours / floor = %.2f  (target <= 1.5)\n", o / f }'
