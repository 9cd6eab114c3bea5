#!/usr/bin/env bash
# Builds Mobrik and starts it, on a fresh Debian 12 desktop as on one in use:
#   tools/run.sh              the Linux build (Qt)
#   tools/run.sh --windows    the Windows build (mobrik.exe), here under Wine
#   --demo / --no-demo        the local demo without asking / never
#   --no-wait                 no questions; with the demo, once the applet's window
#                             shows, says "demo stored, applet started" and ends the
#                             applet and the mailbox (how the tests run this command)
# It installs what the build it runs needs, and no more (tools/install-deps.sh
# linux or windows: the Linux build needs no Wine or MinGW-w64; the demo's mailbox
# when the demo starts), saying first how much apt will fetch; with sudo unless
# root. Then it builds the program. When no account is stored yet (or only the demo's), it
# offers a local demo: a private Dovecot POP3 mailbox on a free port of 127.0.0.1
# (tests/fixtures/with-dovecot.sh, the tests' own), whose account it stores in the
# settings before the applet starts, checked every minute; it tells how to drop a
# message in to see the new-mail icon. The mailbox lives in a temporary folder and
# ends with the applet.
#
# The Windows build runs in a Wine prefix of its own, build/wine-run (or
# MOBRIK_RUN_WINEPREFIX), so that its settings (the registry) stay apart.
# On Windows itself: build with MinGW-w64 (from Linux: cmake --preset windows &&
# cmake --build --preset windows --target mobrik) and run build/windows/mobrik.exe;
# it needs no DLL beyond the system's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. tools/lib.sh

build=linux
demo=ask
wait_for_user=yes
for arg in "$@"; do
    case "$arg" in
    --windows) build=windows ;;
    --demo) demo=yes ;;
    --no-demo) demo=no ;;
    --no-wait) wait_for_user=no ;;
    *)
        echo "usage: tools/run.sh [--windows] [--demo|--no-demo] [--no-wait]" >&2
        exit 2
        ;;
    esac
done

demo_user=mobrik-demo
if [ "$build" = linux ]; then
    program=(build/linux/mobrik)
    helper=(build/linux/mobrik-demo-account)
    config=${XDG_CONFIG_HOME:-$HOME/.config}/Halvenox/mobrik.ini
    stored_user() { [ -f "$config" ] && sed -n 's/^Username=//p' "$config" | head -n1; }
else
    . tools/wine-env.sh "${MOBRIK_RUN_WINEPREFIX:-$root/build/wine-run}"
    program=(wine build/windows/mobrik.exe)
    helper=(wine build/windows/mobrik-demo-account.exe)
    stored_user() {
        wine reg query 'HKCU\Software\Halvenox\mobrik\Account' /v Username 2>/dev/null |
            tr -d '\r' | awk '$1 == "Username" { print $3 }'
    }
fi

# The applet, started once the demo's account is stored (inside with-dovecot.sh).
start_applet() {
    if [ "$build" = windows ]; then
        echo "Starting ${program[*]} (Wine prefix $WINEPREFIX)"
        echo "On Windows itself, run build/windows/mobrik.exe as it is: it needs no DLL of its own."
    else
        echo "Starting ${program[*]}"
        echo "The Windows build: tools/run.sh --windows builds mobrik.exe and runs it here under Wine."
    fi
    if [ "$wait_for_user" = yes ]; then
        "${program[@]}"
        return
    fi
    "${program[@]}" </dev/null &
    local pid=$!
    fixture_stop_at_exit "$pid"
    shows() { [ -n "$(xdotool search --onlyvisible --name '^Mobrik\?$' 2>/dev/null)" ]; }
    fixture_wait_pid=$pid
    fixture_wait_for 60 "the applet's window" shows || exit 1
    if [ "${MOBRIK_RUN_STAGE:-}" = demo ]; then
        echo "demo stored, applet started"
    else
        echo "applet started"
    fi
}

# Inside the demo mailbox (tests/fixtures/with-dovecot.sh runs this script again).
if [ "${MOBRIK_RUN_STAGE:-}" = demo ]; then
    : >"$MOBRIK_RUN_DEMO_STARTED"
    fixture_dir dir mobrik-demo
    server=$MOBRIK_DOVECOT_HOST:$MOBRIK_DOVECOT_PORT
    cat >"$dir/new-mail.sh" <<SCRIPT
#!/bin/sh
# Drops one message into the demo mailbox.
name=\$(date +%s).\$\$.demo
printf 'From: demo@localhost\nTo: $demo_user@localhost\nSubject: Hello from the demo\n\nHello.\n' >"$MOBRIK_DOVECOT_MAILDIR/tmp/\$name"
chmod 0644 "$MOBRIK_DOVECOT_MAILDIR/tmp/\$name"
mv "$MOBRIK_DOVECOT_MAILDIR/tmp/\$name" "$MOBRIK_DOVECOT_MAILDIR/new/\$name"
SCRIPT
    chmod 0755 "$dir/new-mail.sh"
    if ! "${helper[@]}" "$server" "$demo_user" 1 <<<"$MOBRIK_DOVECOT_PASSWORD"; then
        if [ "$wait_for_user" = no ]; then
            echo "The demo's account could not be stored." >&2
            exit 1
        fi
        echo "The keyring did not take the password: type '$MOBRIK_DOVECOT_PASSWORD' into the Password field."
    fi
    cat <<TEXT

The demo mailbox runs on $server; its account ($demo_user) is stored and the
applet checks it every minute once you choose "Hide and Check".
To see the new-mail icon, drop a message in (from another terminal):
    $dir/new-mail.sh
The mailbox ends with the applet ("Exit" in the tray icon's menu).

TEXT
    start_applet
    exit 0
fi

echo "Checking the packages that the $build build needs (tools/install-deps.sh $build) ..."
tools/install-deps.sh "$build"
echo "Building the $build program (cmake --preset $build, into build/$build/) ..."
cmake --preset "$build" >/dev/null
cmake --build --preset "$build" --target mobrik mobrik_demo_account

if [ "$build" = windows ]; then
    export WINEDEBUG=-all
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Making the Wine prefix $WINEPREFIX (the first time takes a minute or two) ..."
    fi
    wine_env_init
    fixture_at_exit wine_env_stop
fi

user_now=$(stored_user || true)
if [ "$demo" = ask ]; then
    demo=no
    if [ -z "$user_now" ] || [ "$user_now" = "$demo_user" ]; then
        if [ -t 0 ] && [ "$wait_for_user" = yes ]; then
            read -r -p "No account is stored yet. Start a local demo mailbox? [Y/n] " answer
            case "${answer:-y}" in [Yy]*) demo=yes ;; esac
        fi
    fi
fi

if [ "$demo" = yes ]; then
    echo "Checking the packages that the demo needs (tools/install-deps.sh demo) ..."
    tools/install-deps.sh demo
    echo "Starting the demo mailbox (tests/fixtures/with-dovecot.sh) ..."
    args=(--"$build")
    [ "$build" = linux ] && args=()
    [ "$wait_for_user" = yes ] || args+=(--no-wait)
    fixture_dir marks mobrik-run
    export MOBRIK_RUN_DEMO_STARTED=$marks/demo-started
    status=0
    MOBRIK_RUN_STAGE=demo tests/fixtures/with-dovecot.sh --login "$demo_user" \
        --random-password "$0" "${args[@]}" || status=$?
    if [ -e "$MOBRIK_RUN_DEMO_STARTED" ] || [ "$wait_for_user" = no ]; then
        exit "$status"
    fi
    echo "The demo mailbox did not start: starting Mobrik without the demo."
fi
start_applet
