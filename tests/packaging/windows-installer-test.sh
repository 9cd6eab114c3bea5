#!/usr/bin/env bash
# windows-installer-test.sh SETUP_EXE MOBRIK_EXE VERSION: the Windows installer,
# used silently under Wine as a user (no administrator) in a fresh prefix of its
# own on a private display:
#  1. /S /NOAUTOSTART installs the program and the Start-menu entry, registers the
#     uninstaller with the version, and adds no start-at-login entry;
#  2. /S over it adds the start-at-login (Run) entry;
#  3. the program started by that entry opens its window; an installation meanwhile
#     fails and leaves it alone; Exit ends it and stores its settings;
#  4. uninstall.exe /S removes program, shortcut, Run entry and its registration,
#     and keeps the settings;
#  5. installed again, uninstall.exe /S /REMOVESETTINGS removes the settings too,
#     but not those of another program of the same maker.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../fixtures

if [ -z "${MOBRIK_INSTALLER_TEST_PREFIX:-}" ]; then
    tmp=$(mktemp -d /tmp/installer-test.XXXXXX)
    trap 'rm -rf "$tmp"' EXIT
    status=0
    MOBRIK_INSTALLER_TEST_PREFIX=$tmp/prefix MOBRIK_WINEPREFIX_DIR=$tmp/prefix \
        "$fixtures/with-xvfb.sh" "$fixtures/with-wineprefix.sh" "$0" "$@" || status=$?
    exit "$status"
fi

setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
built_exe=$2
version=$3

fail() {
    echo "windows-installer-test: $*" >&2
    exit 1
}
win() { wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# The data of one registry value, or nothing when it does not exist.
reg_value() {
    win reg query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p" || true
}
has_key() { wine reg query "$1" </dev/null >/dev/null 2>&1; }

run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mobrik'
settings_key='HKCU\Software\Halvenox\mobrik\Account'
neighbour_key='HKCU\Software\Halvenox\Neighbour'

local_app_data=$(win cmd /c echo %LOCALAPPDATA%)
app_data=$(win cmd /c echo %APPDATA%)
install_dir_win="$local_app_data\\Programs\\Mobrik"
install_dir=$(winepath -u "$install_dir_win" 2>/dev/null)
program=$install_dir/mobrik.exe
shortcut=$(winepath -u "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Mobrik.lnk" 2>/dev/null)

install() {
    local status=0
    wine "$setup" /S "$@" </dev/null >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "setup /S $* ended with $status"
}
# The uninstaller runs on from a copy of itself; removing the folder is its last step.
uninstall() {
    wine "$install_dir/uninstall.exe" /S "$@" </dev/null >/dev/null 2>&1 ||
        fail "uninstall.exe /S $* failed to start"
    for _ in $(seq 150); do
        [ -e "$install_dir" ] || return 0
        sleep 0.2
    done
    fail "uninstall.exe /S $* left $(ls -A "$install_dir")"
}
check_installed() {
    cmp -s "$program" "$built_exe" || fail "installed mobrik.exe differs from the built one"
    [ -f "$install_dir/uninstall.exe" ] || fail "no uninstall.exe"
    [ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
    grep -aqF "$install_dir_win\\mobrik.exe" "$shortcut" ||
        fail "the Start-menu entry does not start $install_dir_win\\mobrik.exe"
    [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] ||
        fail "registered version: '$(reg_value "$uninstall_key" DisplayVersion)'"
    [ "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$install_dir_win\\uninstall.exe\" /S" ] ||
        fail "QuietUninstallString: '$(reg_value "$uninstall_key" QuietUninstallString)'"
}
# One version: the installer's and the program's version resources, the About box.
version_of() {
    strings -n 3 -el "$1" | grep -A1 -x "$2" | sed -n 2p
}
for exe in "$setup" "$built_exe"; do
    for key in FileVersion ProductVersion; do
        [ "$(version_of "$exe" $key)" = "$version" ] ||
            fail "$(basename "$exe"): $key is '$(version_of "$exe" $key)', not $version"
    done
done
strings "$built_exe" | grep -x "Mobrik Version $version" >/dev/null || fail "the About box does not say $version"

check_removed() {
    [ ! -e "$install_dir" ] || fail "$install_dir is left"
    [ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
    [ -z "$(reg_value "$run_key" Mobrik)" ] || fail "the Run entry is left"
    ! has_key "$uninstall_key" || fail "the uninstaller's registration is left"
}

# 1.
install /NOAUTOSTART
check_installed
[ -z "$(reg_value "$run_key" Mobrik)" ] || fail "/NOAUTOSTART: a Run entry was made"

# 2.
install
check_installed
run_command=$(reg_value "$run_key" Mobrik)
[ "$run_command" = "\"$install_dir_win\\mobrik.exe\" /tray" ] || fail "Run entry: '$run_command'"

# 3. Started as the login starts it: the Run entry's command. Nothing is stored
# yet, so the form opens.
started=${run_command#\"}
started=$(winepath -u "${started%\" /tray}" 2>/dev/null)
wine "$started" /tray </dev/null >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=""
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Mobrik\?$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "mobrik.exe ended at once"
    sleep 0.2
done
[ -n "$window" ] || fail "no window 'Mobrik?' within 30 s"

status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "setup /S succeeded while mobrik.exe ran"
kill -0 "$pid" 2>/dev/null || fail "setup /S ended the running program"
check_installed

# Exit (Alt+E on the form with its defaults) stores the five settings and ends it.
# Wine may leave a new window without the foreground, and keys then go nowhere: as
# a user would, click its title bar first, and again until Alt+E takes effect.
for attempt in $(seq 10); do
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || break
    xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + 10)) click 1
    xdotool key alt+e
    for _ in $(seq 10); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.2
    done
done
if kill -0 "$pid" 2>/dev/null; then
    fail "Exit did not end mobrik.exe"
fi
wait "$pid" || true
trap - EXIT
[ -n "$(reg_value "$settings_key" Url)" ] || fail "Exit stored no settings under $settings_key"

# 4.
uninstall
check_removed
[ -n "$(reg_value "$settings_key" Url)" ] || fail "the uninstaller removed the settings unasked"

# 5.
win reg add "$neighbour_key" /v Kept /d yes /f >/dev/null
install
check_installed
uninstall /REMOVESETTINGS
check_removed
! has_key 'HKCU\Software\Halvenox\mobrik' || fail "/REMOVESETTINGS left the settings"
[ "$(reg_value "$neighbour_key" Kept)" = yes ] || fail "/REMOVESETTINGS removed another program's settings"

echo "windows-installer-test: installed, started, uninstalled with and without the settings"
