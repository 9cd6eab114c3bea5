#!/usr/bin/env bash
# bench/run.sh [BUILD_DIR]: times one whole-process check of a mailbox with three
# messages, side by side in one run against one private Dovecot:
#   check_once   CPop3Client: Connect, Stat, Quit
#   floor        the same bytes with bare socket calls, no client logic
#   fetchmail -c and mpop --status-only
# and prints the medians and their ratios. ROUNDS (default 5) rounds of RUNS (default
# 60) runs of each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)

if [ -z "${MOBRIK_DOVECOT_PORT:-}" ]; then
    cmake --build "$build" --target check_once floor >/dev/null
    exec "$root/tests/fixtures/with-dovecot.sh" "$0" "$build"
fi

for tool in hyperfine fetchmail mpop; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (tools/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
host=$MOBRIK_DOVECOT_HOST port=$MOBRIK_DOVECOT_PORT
user=$MOBRIK_DOVECOT_USER password=$MOBRIK_DOVECOT_PASSWORD

for n in 1 2 3; do
    printf 'From: a@example.org\r\nSubject: %s\r\n\r\nHello.\r\n' "$n" \
        >"$MOBRIK_DOVECOT_MAILDIR/new/1700000000.$n.bench"
done

# The peers read their settings from files that only the owner may read.
cat >"$work/fetchmailrc" <<RC
set no syslog
poll $host protocol pop3 port $port auth password
    user "$user" there password "$password" sslproto ''
RC
cat >"$work/mpoprc" <<RC
account default
host $host
port $port
user $user
password $password
auth user
tls off
delivery mbox /dev/null
RC
chmod 0600 "$work/fetchmailrc" "$work/mpoprc"
export HOME=$work

quoted_password="'$password'"
fetchmail_cmd="fetchmail -c -f $work/fetchmailrc -i $work/fetchmailids --pidfile $work/fetchmail.pid"
mpop_cmd="mpop -C $work/mpoprc --status-only -q"

# Each must succeed once before it is timed (fetchmail -c exits 0 when mail waits).
"$build/bench/check_once" "$host" "$port" "$user" "$password" >/dev/null
"$build/bench/floor" "$host" "$port" "$user" "$password"
$fetchmail_cmd >/dev/null 2>&1
$mpop_cmd >/dev/null

# Rounds of hyperfine runs, each command in turn, so that a drift of the machine's
# load during the run touches every command alike; the figure of a command is the
# median of its per-round medians.
for round in $(seq "${ROUNDS:-5}"); do
    hyperfine -N --style basic --warmup 5 --runs "${RUNS:-60}" --export-csv "$work/round$round.csv" \
        -n ours "$build/bench/check_once $host $port $user $quoted_password" \
        -n floor "$build/bench/floor $host $port $user $quoted_password" \
        -n "fetchmail -c" "$fetchmail_cmd" \
        -n "mpop -s" "$mpop_cmd" >"$work/hyperfine.log" 2>&1 || {
        cat "$work/hyperfine.log" >&2
        exit 1
    }
done

# command,mean,stddev,median,user,system,min,max (seconds)
awk -F, 'FNR == 1 { next }
{
    if (!($1 in count)) order[++n] = $1
    medians[$1, ++count[$1]] = $4 * 1000
}
function median_of(name,    i, j, k, t, v) {
    k = count[name]
    for (i = 1; i <= k; i++) v[i] = medians[name, i]
    for (i = 2; i <= k; i++)
        for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
}
END {
    for (i = 1; i <= n; i++) m[order[i]] = median_of(order[i])
    printf "%-14s %10s %12s   (median of %d rounds)\n", "check", "median ms", "vs floor", count["ours"]
    for (i = 1; i <= n; i++)
        printf "%-14s %10.2f %11.3fx\n", order[i], m[order[i]], m[order[i]] / m["floor"]
    printf "\nours / floor        = %.3f  (target <= 1.05)\n", m["ours"] / m["floor"]
    printf "ours / fetchmail -c = %.3f  (target <= 0.90)\n", m["ours"] / m["fetchmail -c"]
    printf "ours / mpop -s      = %.3f\n", m["ours"] / m["mpop -s"]
}' "$work"/round*.csv
