#!/usr/bin/env bash
# network-win32.sh WINE PROGRAM: inside a network namespace of its own
# (with-netns.sh), what the Windows backend reads of the routes under Wine, which
# takes them from the host: only loopback, a link without a way out, a default route,
# the route gone. Wine reports no change of its own, so the backend says it cannot
# watch. Run inside with-xvfb.sh and with-wineprefix.sh, in this namespace.
set -euo pipefail
wine=$1
program=$2

failures=0
expect() {
    local what=$1 want=$2 got
    got=$("$wine" "$program" | tr -d '\r' | head -n1)
    if [ "$got" = "$want" ]; then
        echo "ok: $what: $got"
    else
        echo "FAILED: $what: $got, expected $want"
        failures=$((failures + 1))
    fi
}

expect "only loopback" Offline
ip link add mbk0 type veth peer name mbk1
ip link set mbk1 up
ip link set mbk0 up
ip addr add 10.231.0.2/24 dev mbk0
expect "a link without a way out" Offline
ip route add default via 10.231.0.1 dev mbk0
expect "a default route" Online
ip route del default
expect "the route gone" Offline

watch=$("$wine" "$program" | tr -d '\r' | tail -n1)
if [ "$watch" = "watch: no" ]; then
    echo "ok: Wine reports no changes, so no watch"
else
    echo "FAILED: $watch, expected watch: no"
    failures=$((failures + 1))
fi
exit "$failures"
