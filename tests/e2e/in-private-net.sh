#!/usr/bin/env bash
# in-private-net.sh COMMAND...: runs COMMAND in a private network namespace with a
# loopback of its own. The applet always dials port 110, so the end-to-end tests
# give it a POP3 server on 127.0.0.1:110 there, where no other process of the
# machine can be in the way and nothing of the machine's own loopback is touched.
# Needs root (or the right to create network namespaces).
set -euo pipefail
if [ "${MOBRIK_PRIVATE_NET:-}" != 1 ]; then
    exec unshare --net -- env MOBRIK_PRIVATE_NET=1 "$0" "$@"
fi
ip link set lo up
exec "$@"
