#!/usr/bin/env bash
# with-trusted-root.sh VAR... -- COMMAND...: runs COMMAND with the certificate
# authorities (PEM files) that the environment variables VAR name among the system's
# trusted roots, in a private mount namespace: a copy of /etc/ssl/certs with them
# added (a file each, rehashed, and in the bundle ca-certificates.crt) is mounted
# over it, so that the machine's own folder is never touched. Every reader of the
# system's roots takes them: OpenSSL's default paths, Qt Network, and Wine, whose
# root store is read from the host's roots at each process's start.
# SSL_CERT_FILE and SSL_CERT_DIR are unset for COMMAND: it trusts what a user's
# system trusts, and these. Needs root (or the right to create mount namespaces).
set -euo pipefail
if [ "${MOBRIK_PRIVATE_ROOTS:-}" != 1 ]; then
    exec unshare --mount --propagation private -- env MOBRIK_PRIVATE_ROOTS=1 "$0" "$@"
fi
. "$(dirname "$0")/../../tools/lib.sh"
fixture_dir dir roots
# The system's links into /usr/share/ca-certificates stay links.
cp -a /etc/ssl/certs "$dir/certs"
bundle=$dir/certs/ca-certificates.crt
# A new file in place of the bundle, which may be a link to a file of the machine.
cat /etc/ssl/certs/ca-certificates.crt >"$dir/bundle" 2>/dev/null || : >"$dir/bundle"
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    file=${!1:-}
    if [ -z "$file" ] || ! openssl x509 -in "$file" -noout 2>/dev/null; then
        echo "with-trusted-root.sh: $1 names no PEM certificate: '$file'" >&2
        exit 1
    fi
    cp "$file" "$dir/certs/mobrik-test-$1.pem"
    cat "$file" >>"$dir/bundle"
    shift
done
[ "${1:-}" = "--" ] && shift
mv -f "$dir/bundle" "$bundle"
chmod -R go+rX "$dir"
# The bundle holds many certificates, which rehash skips with a warning.
openssl rehash "$dir/certs" 2>/dev/null
mount --bind "$dir/certs" /etc/ssl/certs
unset SSL_CERT_FILE SSL_CERT_DIR
fixture_run "$@"
