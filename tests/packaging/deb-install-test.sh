#!/usr/bin/env bash
# deb-install-test.sh DEB_DIR: installs DEB_DIR/mobrik_*.deb on this machine as a
# user would (apt-get install ./mobrik_*.deb), validates the installed entries,
# starts the installed program and sees its window, ends it, removes the package
# with --purge and checks that nothing of it is left. Run inside with-xvfb.sh and
# with-keyring.sh (a display, a private HOME and session bus for the program).
# Needs root, or sudo without a password; otherwise it says so and exits 77 (ctest:
# skipped).
set -euo pipefail
deb_dir=$1

fail() {
    echo "deb-install-test: $*" >&2
    exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then
        as_root=(sudo -n)
    else
        echo "deb-install-test: NOT RUN: installing the package needs root (apt-get)." >&2
        echo "  Run it as root, e.g.: sudo ctest --test-dir <build> -R packaging_deb_install" >&2
        exit 77
    fi
fi
apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -y -q -o DPkg::Lock::Timeout=120 "$@"
}
status_of() { dpkg-query -W -f='${Status}' mobrik 2>/dev/null || true; }

shopt -s nullglob
debs=("$deb_dir"/mobrik_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one mobrik_*.deb in $deb_dir, found ${#debs[@]}"
deb=$(cd "$(dirname "${debs[0]}")" && pwd)/$(basename "${debs[0]}")

# A Mobrik that someone installed on this machine is not ours to remove.
case $(status_of) in
"" | *not-installed) ;;
*) fail "mobrik is already installed here ($(status_of)); remove it first: apt-get remove --purge mobrik" ;;
esac

pid=""
installed=no
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    if [ "$installed" = yes ]; then
        apt_get remove --purge mobrik >/dev/null 2>&1 || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

installed=yes
(cd "$(dirname "$deb")" && apt_get install "./$(basename "$deb")") >"$HOME/apt-install.log" 2>&1 ||
    fail "apt-get install ./$(basename "$deb") failed: $(cat "$HOME/apt-install.log")"
case $(status_of) in
*" installed") ;;
*) fail "after apt-get install: $(status_of)" ;;
esac
mapfile -t files < <(dpkg-query -L mobrik)

desktop-file-validate /usr/share/applications/mobrik.desktop \
    /usr/share/mobrik/autostart/mobrik.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/com.halvenox.mobrik.metainfo.xml ||
    fail "appstreamcli validate"
# The entries' Exec=mobrik finds the installed program.
[ "$(command -v mobrik)" = /usr/bin/mobrik ] || fail "mobrik on PATH is $(command -v mobrik)"

# The installed program, started as the entries start it, opens its window: a
# visible window of that process with its title, of the class the entries name.
/usr/bin/mobrik </dev/null >"$HOME/mobrik.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --name '^Mobrik\?$' 2>/dev/null); do
        [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$pid" ] && window=$w
    done
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "/usr/bin/mobrik ended: $(cat "$HOME/mobrik.log")"
    sleep 0.2
done
[ -n "$window" ] || fail "no window 'Mobrik?' of /usr/bin/mobrik within 30 s"
# The desktop pairs the window with its entry by the window's class.
class=$(xprop -id "$window" WM_CLASS)
for entry in /usr/share/applications/mobrik.desktop /usr/share/mobrik/autostart/mobrik.desktop; do
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    grep -q "\"$wm_class\"" <<<"$class" || fail "$class does not match $entry: StartupWMClass=$wm_class"
done
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""

apt_get remove --purge mobrik >"$HOME/apt-remove.log" 2>&1 ||
    fail "apt-get remove --purge mobrik failed: $(cat "$HOME/apt-remove.log")"
installed=no
case $(status_of) in
"" | *not-installed) ;;
*) fail "after apt-get remove --purge: $(status_of)" ;;
esac
left=()
for f in "${files[@]}"; do
    # Directories such as /usr/share/icons/hicolor/16x16/apps belong to others too.
    if [ -e "$f" ] && ! [ -d "$f" ]; then
        left+=("$f")
    fi
done
[ -e /usr/share/mobrik ] && left+=(/usr/share/mobrik)
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo "deb-install-test: installed, started, removed cleanly (${#files[@]} paths)"
