#!/usr/bin/env bash
# in-private-names.sh COMMAND...: runs COMMAND in network and mount namespaces of its
# own, where every way a connection can fail is at hand on loopback:
#   pop.mobrik.test        127.0.0.1, from a hosts file of the run's own
#   *.mobrik.test          anything else: the name server says no such name
#   hang*.mobrik.test      the name server never answers
#   slow*.mobrik.test      127.0.0.1, after a second
#   10.99.0.0/16           a route that says the host is unreachable
#   any other address      no route at all (network unreachable)
# The name server is a stub on 127.0.0.1:53 (dns-stub.py), named by a resolv.conf of
# the run's own; nothing of the machine's own network or files is touched.
# Exported for COMMAND: MOBRIK_PRIVATE_NAMES=1, MOBRIK_DNS_LOG (the names the
# server was asked for, one a line). Needs root (or the right to create
# those namespaces).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${MOBRIK_PRIVATE_NAMES:-}" != 1 ]; then
    exec unshare --net --mount --propagation private -- env MOBRIK_PRIVATE_NAMES=1 "$0" "$@"
fi
. "$here/../../tools/lib.sh"
fixture_dir folder mobrik-names

ip link set lo up
ip route add unreachable 10.99.0.0/16

printf '127.0.0.1 localhost\n127.0.0.1 pop.mobrik.test\n' >"$folder/hosts"
# One try, and the longest wait the resolver allows: a silent server keeps a
# lookup running for longer than any test waits.
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' >"$folder/resolv.conf"
printf 'hosts: files dns\n' >"$folder/nsswitch.conf"
mount --bind "$folder/hosts" /etc/hosts
mount --bind "$folder/resolv.conf" /etc/resolv.conf
mount --bind "$folder/nsswitch.conf" /etc/nsswitch.conf

export MOBRIK_DNS_LOG=$folder/dns.log
: >"$MOBRIK_DNS_LOG"
python3 "$here/dns-stub.py" "$folder/dns-ready" "$MOBRIK_DNS_LOG" &
stub=$!
fixture_stop_at_exit "$stub"
fixture_wait_for 10 "the name server stub" test -e "$folder/dns-ready"

fixture_run "$@"
