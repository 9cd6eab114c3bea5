#!/usr/bin/env bash
# Builds Mobrik and starts it, on a fresh Debian 12 desktop as on one in use:
#   tools/run.sh              the Linux build (Qt)
#   tools/run.sh --windows    the Windows build (mobrik.exe), here under Wine
#   --demo / --no-demo        the local demo without asking / never
# It installs what it needs (tools/install-deps.sh, with sudo unless root) and
# builds the program. When no account is stored yet (or only the demo's), it
# offers a local demo: a private Dovecot POP3 mailbox on 127.0.0.1:110, whose
# account it stores in the settings before the applet starts, checked every
# minute; it tells how to drop a message in to see the new-mail icon.
#
# The applet always talks to port 110, so the demo mailbox must listen there:
# that takes root (sudo) and a free port 110. Without either, the script says
# so and starts the applet without the demo. The mailbox lives in a temporary
# folder and ends with the applet.
#
# On Windows itself: build with MinGW-w64 (from Linux: cmake --preset windows &&
# cmake --build --preset windows --target mobrik) and run build/windows/mobrik.exe;
# it needs no DLL beyond the system's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=linux
demo=ask
for arg in "$@"; do
    case "$arg" in
    --windows) build=windows ;;
    --demo) demo=yes ;;
    --no-demo) demo=no ;;
    *)
        echo "usage: tools/run.sh [--windows] [--demo|--no-demo]" >&2
        exit 2
        ;;
    esac
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

tools/install-deps.sh
cmake --preset "$build" >/dev/null
cmake --build --preset "$build" --target mobrik mobrik_demo_account

demo_user=mobrik-demo
if [ "$build" = linux ]; then
    program=(build/linux/mobrik)
    helper=(build/linux/mobrik-demo-account)
    config=${XDG_CONFIG_HOME:-$HOME/.config}/Halvenox/mobrik.ini
    stored_user() { [ -f "$config" ] && sed -n 's/^Username=//p' "$config" | head -n1; }
else
    # A prefix of Mobrik's own, so that the settings (the registry) stay apart.
    . tools/wine-env.sh "$root/build/wine-run"
    export WINEDEBUG=-all
    [ -f "$WINEPREFIX/system.reg" ] || { echo "Making the Wine prefix $WINEPREFIX ..."; wine_env_init; }
    program=(wine build/windows/mobrik.exe)
    helper=(wine build/windows/mobrik-demo-account.exe)
    stored_user() {
        wine reg query 'HKCU\Software\Halvenox\mobrik\Account' /v Username 2>/dev/null |
            tr -d '\r' | awk '$1 == "Username" { print $3 }'
    }
fi

user_now=$(stored_user || true)
if [ "$demo" = ask ]; then
    demo=no
    if [ -z "$user_now" ] || [ "$user_now" = "$demo_user" ]; then
        if [ -t 0 ]; then
            read -r -p "No account is stored yet. Start a local demo mailbox? [Y/n] " answer
            case "${answer:-y}" in [Yy]*) demo=yes ;; esac
        fi
    fi
fi

dir=""
dovecot_pid=""
cleanup() {
    if [ -n "$dovecot_pid" ]; then
        $sudo kill "$dovecot_pid" 2>/dev/null || true
        wait "$dovecot_pid" 2>/dev/null || true
    fi
    [ -n "$dir" ] && $sudo rm -rf "$dir"
    [ "$build" = linux ] || wine_env_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_demo() {
    if (exec 3<>/dev/tcp/127.0.0.1/110) 2>/dev/null; then
        echo "Port 110 of 127.0.0.1 is in use already: no demo mailbox." >&2
        return 1
    fi
    if [ -n "$sudo" ] && ! sudo -v; then
        echo "The demo mailbox needs root for port 110: no demo mailbox." >&2
        return 1
    fi
    dir=$(mktemp -d /tmp/mobrik-demo.XXXXXX)
    chmod 0755 "$dir"
    # Mail is served as the desktop user (as root: nobody, never uid 0).
    local mail_user mail_group uid gid password
    if [ -z "$sudo" ]; then mail_user=nobody; else mail_user=$(id -un); fi
    mail_group=$(id -gn "$mail_user")
    uid=$(id -u "$mail_user")
    gid=$(getent group "$mail_group" | cut -d: -f3)
    password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
    mkdir -p "$dir/run" "$dir/state" "$dir/home/Maildir/new" "$dir/home/Maildir/cur" \
        "$dir/home/Maildir/tmp"
    printf '%s:{PLAIN}%s\n' "$demo_user" "$password" >"$dir/passwd"
    chmod 0644 "$dir/passwd"
    sed -e "s|@DIR@|$dir|g" -e "s|@PORT@|110|g" -e "s|@USER@|$mail_user|g" \
        -e "s|@GROUP@|$mail_group|g" -e "s|@UID@|$uid|g" -e "s|@GID@|$gid|g" \
        tests/fixtures/dovecot/dovecot.conf.in >"$dir/dovecot.conf"
    cat >"$dir/new-mail.sh" <<SCRIPT
#!/bin/sh
# Drops one message into the demo mailbox.
name=\$(date +%s).\$\$.demo
printf 'From: demo@localhost\nTo: $demo_user@localhost\nSubject: Hello from the demo\n\nHello.\n' >"$dir/home/Maildir/tmp/\$name"
chmod 0644 "$dir/home/Maildir/tmp/\$name"
mv "$dir/home/Maildir/tmp/\$name" "$dir/home/Maildir/new/\$name"
SCRIPT
    chmod 0755 "$dir/new-mail.sh"
    $sudo chown -R "$uid:$gid" "$dir/home"
    $sudo dovecot -F -c "$dir/dovecot.conf" </dev/null >"$dir/dovecot.out" 2>&1 &
    dovecot_pid=$!
    local ready=""
    for _ in $(seq 100); do
        if (exec 3<>/dev/tcp/127.0.0.1/110) 2>/dev/null; then
            ready=1
            break
        fi
        kill -0 "$dovecot_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$ready" ]; then
        echo "The demo mailbox did not start:" >&2
        cat "$dir/dovecot.out" >&2
        return 1
    fi
    if ! "${helper[@]}" 127.0.0.1 "$demo_user" 1 <<<"$password"; then
        echo "The keyring did not take the password: type '$password' into the Password field."
    fi
    cat <<TEXT

The demo mailbox runs on 127.0.0.1:110; its account ($demo_user) is stored and
the applet checks it every minute once you choose "Hide and Check".
To see the new-mail icon, drop a message in (from another terminal):
    $dir/new-mail.sh
The mailbox ends with the applet ("Exit" in the tray icon's menu).

TEXT
}

if [ "$demo" = yes ]; then
    start_demo || echo "Starting Mobrik without the demo."
fi
if [ "$build" = windows ]; then
    echo "Starting ${program[*]} (Wine prefix $WINEPREFIX)"
    echo "On Windows itself, run build/windows/mobrik.exe as it is: it needs no DLL of its own."
else
    echo "Starting ${program[*]}"
    echo "The Windows build: tools/run.sh --windows builds mobrik.exe and runs it here under Wine."
fi
"${program[@]}"
