#!/usr/bin/env bash
# with-hosts.sh NAME=ADDRESS... -- COMMAND...: runs COMMAND with a hosts file of its
# own in place of /etc/hosts (a private mount namespace), so that a test's server
# name resolves where the test says, without a name server and without touching the
# machine's file. Needs root (or the right to create mount namespaces).
set -euo pipefail
if [ "${MOBRIK_PRIVATE_HOSTS:-}" != 1 ]; then
    exec unshare --mount --propagation private -- env MOBRIK_PRIVATE_HOSTS=1 "$0" "$@"
fi
. "$(dirname "$0")/../../tools/lib.sh"
fixture_dir dir hosts
printf '127.0.0.1 localhost\n::1 localhost\n' >"$dir/hosts"
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    printf '%s %s\n' "${1#*=}" "${1%%=*}" >>"$dir/hosts"
    shift
done
[ "${1:-}" = "--" ] && shift
chmod 0644 "$dir/hosts"
mount --bind "$dir/hosts" /etc/hosts
fixture_run "$@"
