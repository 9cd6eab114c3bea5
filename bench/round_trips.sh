#!/usr/bin/env bash
# bench/round_trips.sh [BUILD_DIR]: the round trips of one check as the program makes it
# (bench/check_as_program), counted by a relay (bench/round_trips.py) in front of a
# private Dovecot, plain and over TLS: a check that finds nothing new takes what a
# check took before the program told new mail by its id (6 plain: the connect, the
# greeting, USER, PASS, STAT, QUIT; 7 over TLS: and the handshake), and one that finds
# one new message at most 3 more. Exit 1 when a count is over its bound.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/linux}" && pwd)

if [ -z "${MOBRIK_DOVECOT_POP3S_PORT:-}" ]; then
    cmake --build "$build" --target check_as_program >/dev/null
    exec "$root/tests/fixtures/with-dovecot.sh" --tls "$0" "$build"
fi

. "$root/tools/lib.sh"
fixture_dir work round-trips
export XDG_CACHE_HOME=$work/cache
status=0

deliver() { # name
    printf 'From: bench@localhost\nSubject: %s\n\nHello.\n' "$1" >"$MOBRIK_DOVECOT_MAILDIR/tmp/$1"
    mv "$MOBRIK_DOVECOT_MAILDIR/tmp/$1" "$MOBRIK_DOVECOT_MAILDIR/new/$1"
}

# One check through the relay: "COUNT NEW TRIPS".
check_through() { # scheme, target port
    local trips
    "$build/bench/check_as_program" "${1}127.0.0.1:$relay_port" "$MOBRIK_DOVECOT_USER" \
        "$MOBRIK_DOVECOT_PASSWORD" | tr '\n' ' '
    read -r -t 10 trips <&"${relay[0]}"
    echo "$trips"
}

expect() { # what, trips, bound
    local verdict=ok
    [ "$2" -le "$3" ] || { verdict="OVER" && status=1; }
    printf '%-44s %3d round trips (bound %d) %s\n' "$1" "$2" "$3" "$verdict"
}

n=0
for scheme in "" "pop3s://"; do
    port=$MOBRIK_DOVECOT_PORT floor=6
    [ -n "$scheme" ] && port=$MOBRIK_DOVECOT_POP3S_PORT floor=7
    label=${scheme:-plain}
    label=${label%://}
    coproc relay { exec python3 "$root/bench/round_trips.py" "$port"; }
    fixture_stop_at_exit "$relay_PID"
    read -r -t 10 relay_port <&"${relay[0]}"
    rm -rf "$XDG_CACHE_HOME"
    n=$((n + 1)) && deliver "first-$n"
    read -r count new trips <<<"$(check_through "$scheme")"
    printf '%-44s %3d round trips (%d waiting, %d new)\n' "$label: first check, no record" "$trips" "$count" "$new"
    read -r count new trips <<<"$(check_through "$scheme")"
    [ "$new" = 0 ] || { echo "round_trips.sh: the second check found $new new" >&2; status=1; }
    expect "$label: nothing new" "$trips" "$floor"
    n=$((n + 1)) && deliver "second-$n"
    read -r count new trips <<<"$(check_through "$scheme")"
    [ "$new" = 1 ] || { echo "round_trips.sh: the check after one delivery found $new new" >&2; status=1; }
    expect "$label: one new message" "$trips" $((floor + 3))
done
exit $status
