#!/usr/bin/env bash
# bench/measure.sh [--base COMMIT] [BUILD_DIR]: the figures of one Linux build (preset
# linux; default build/linux), and with --base also those of COMMIT, built afresh in a
# temporary folder with this tree's bench/ laid over it, side by side:
#   TLS check, CPU     one check over TLS inside one process (bench/check_loop)
#                      against a private Dovecot, trusting the system's roots plus
#                      the test authority; the bare OpenSSL floor (bench/tls_floor)
#   start to window    from exec to the map of the form, on a private Xvfb with a
#                      tray host and a keyring (bench/window_shown.py)
#   idle Rss           resident memory after 3 s with the form shown
#   chime wake-ups     context switches of the process while the new-mail sound
#                      plays on a private PulseAudio (bench/chime_wakeups)
# RUNS (default 10) starts for the window, CHECKS (default 200) TLS checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fixtures=$root/tests/fixtures
base=""
if [ "${1:-}" = "--base" ]; then
    base=$2
    shift 2
fi
build=$(cd "${1:-$root/build/linux}" && pwd)
work=$(mktemp -d /tmp/measure.XXXXXX)
trap 'rm -rf "$work"' EXIT
targets="mobrik check_loop tls_floor chime_wakeups"

# One build's figures, as "name value" lines, into $2.
measure() { # build dir, output file
    local dir=$1 out=$2
    "$fixtures/with-dovecot.sh" --tls bash -c '
        cat /etc/ssl/certs/ca-certificates.crt "$MOBRIK_DOVECOT_CA_FILE" >"$0/roots.pem"
        export SSL_CERT_FILE=$0/roots.pem
        server=pop3s://$MOBRIK_DOVECOT_HOST:$MOBRIK_DOVECOT_POP3S_PORT
        "$1/bench/check_loop" "$server" "$MOBRIK_DOVECOT_USER" "$MOBRIK_DOVECOT_PASSWORD" "$2" |
            awk "{ print \"tls_cpu_ms\", \$2 }"
        "$3/bench/tls_floor" "$MOBRIK_DOVECOT_HOST" "$MOBRIK_DOVECOT_POP3S_PORT" \
            "$MOBRIK_DOVECOT_USER" "$MOBRIK_DOVECOT_PASSWORD" "$2" |
            awk "{ print \"tls_floor_cpu_ms\", \$2 }"
    ' "$work" "$dir" "${CHECKS:-200}" "$build" >"$out"
    "$fixtures/with-xvfb.sh" "$fixtures/with-trayer.sh" "$fixtures/with-keyring.sh" \
        env QT_QPA_PLATFORM=xcb python3 "$root/bench/window_shown.py" "$dir/mobrik" \
        "${RUNS:-10}" | awk '{ print $1, $2 }' >>"$out"
    "$fixtures/with-pulse.sh" "$dir/bench/chime_wakeups" |
        awk '{ print "chime_wakeups", $2 + $4 }' >>"$out"
}

echo "measure.sh: building $build ($targets)" >&2
cmake --build "$build" --target $targets >/dev/null
if [ -n "$base" ]; then
    echo "measure.sh: building $base in $work/base ($targets)" >&2
    mkdir "$work/base"
    git -C "$root" archive "$base" | tar -x -C "$work/base"
    rm -rf "$work/base/bench"
    cp -r "$root/bench" "$work/base/bench"
    cmake -S "$work/base" -B "$work/base/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        >"$work/base-configure.log" 2>&1 || { cat "$work/base-configure.log" >&2; exit 1; }
    cmake --build "$work/base/build" --target $targets >"$work/base-build.log" 2>&1 ||
        { tail -30 "$work/base-build.log" >&2; exit 1; }
    measure "$work/base/build" "$work/before"
fi
measure "$build" "$work/after"

row() { # label, name, unit
    local after before
    after=$(awk -v n="$2" '$1 == n { print $2 }' "$work/after")
    if [ -n "$base" ]; then
        before=$(awk -v n="$2" '$1 == n { print $2 }' "$work/before")
        printf '| %-42s | %12s | %12s |\n' "$1 ($3)" "$before" "$after"
    else
        printf '| %-42s | %12s |\n' "$1 ($3)" "$after"
    fi
}
if [ -n "$base" ]; then
    printf '| %-42s | %12s | %12s |\n|---|---|---|\n' "what" "$base" "this tree"
else
    printf '| %-42s | %12s |\n|---|---|\n' "what" "this tree"
fi
row "CPU of one TLS check" tls_cpu_ms "ms"
row "the bare OpenSSL floor of it" tls_floor_cpu_ms "ms"
row "start to window shown" start_to_window_ms "ms, median"
row "idle Rss" idle_rss_mb "MB"
row "wake-ups while the chime plays" chime_wakeups "switches"
