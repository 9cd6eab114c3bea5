#!/usr/bin/env bash
# windows-installer-test.sh SETUP_EXE MOBRIK_EXE VERSION: the Windows installer,
# used silently under Wine as a user (no administrator) in a fresh prefix of its
# own on a private display:
#  1. /S /NOAUTOSTART installs the program and the Start-menu entry, registers the
#     uninstaller with the version, and adds no start-at-login entry;
#  2. /S over it adds the start-at-login (Run) entry;
#  3. the program started by that entry opens its window; an installation meanwhile
#     ends it as its Exit does (mobrik.exe /exit: its settings stored) and succeeds;
#  4. a running program that cannot end (its form fails Exit's validation) makes
#     setup /S and uninstall.exe /S fail with a non-zero exit code and change
#     nothing; once it has ended, uninstall.exe /S ends another running one and
#     removes program, shortcut, Run entry and its registration, and keeps the
#     settings;
#  5. installed again, the registered silent uninstall (in place) with
#     /REMOVESETTINGS removes everything when it ends, the settings too, but not
#     those of another program of the same maker.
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
# The registered silent uninstall runs in place and ends when it is done.
quiet_uninstall="\"$install_dir_win\\uninstall.exe\" /S _?=$install_dir_win"
shortcut=$(winepath -u "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Mobrik.lnk" 2>/dev/null)

install() {
    local status=0
    wine "$setup" /S "$@" </dev/null >/dev/null 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "setup /S $* ended with $status"
}
wait_until_removed() {
    for _ in $(seq 150); do
        [ -e "$install_dir" ] || return 0
        sleep 0.2
    done
    fail "$1 left $(ls -A "$install_dir")"
}
# The uninstaller runs on from a copy of itself; removing the folder is its last step.
uninstall() {
    wine "$install_dir/uninstall.exe" /S "$@" </dev/null >/dev/null 2>&1 ||
        fail "uninstall.exe /S $* failed to start"
    wait_until_removed "uninstall.exe /S $*"
}
check_installed() {
    cmp -s "$program" "$built_exe" || fail "installed mobrik.exe differs from the built one"
    [ -f "$install_dir/uninstall.exe" ] || fail "no uninstall.exe"
    [ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
    grep -aqF "$install_dir_win\\mobrik.exe" "$shortcut" ||
        fail "the Start-menu entry does not start $install_dir_win\\mobrik.exe"
    [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] ||
        fail "registered version: '$(reg_value "$uninstall_key" DisplayVersion)'"
    [ "$(reg_value "$uninstall_key" QuietUninstallString)" = "$quiet_uninstall" ] ||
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
    [ ! -e "$install_dir" ] || fail "$install_dir is left: $(ls -A "$install_dir")"
    [ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
    [ -z "$(reg_value "$run_key" Mobrik)" ] || fail "the Run entry is left"
    ! has_key "$uninstall_key" || fail "the uninstaller's registration is left"
}

# A folder outside the user's profile takes its drive's rights, under which other
# users may replace the program that the Run value starts: refused, nothing made.
elsewhere_win='C:\MobrikElsewhere'
elsewhere=$(winepath -u "$elsewhere_win" 2>/dev/null)
status=0
wine "$setup" /S "/D=$elsewhere_win" </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "setup /S /D=$elsewhere_win ended with $status, not 3"
[ ! -e "$elsewhere" ] || fail "setup /S /D=$elsewhere_win made $elsewhere"
! has_key "$uninstall_key" || fail "setup /S /D=$elsewhere_win registered an uninstaller"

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
[ "$status" -eq 0 ] || fail "setup /S ended with $status while mobrik.exe ran"
kill -0 "$pid" 2>/dev/null && fail "setup /S left the running program running"
wait "$pid" || true
trap - EXIT
check_installed
[ -n "$(reg_value "$settings_key" Url)" ] || fail "the program ended by setup stored no settings"
echo "windows-installer-test: setup /S ended the running program, which stored its settings"

# Starts the installed program and waits for its window; sets pid.
start_program() {
    wine "$program" </dev/null >/dev/null 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name '^Mobrik\?$' >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || fail "mobrik.exe ended at once"
        sleep 0.2
    done
    fail "no window 'Mobrik?' within 30 s"
}

# 4. Minutes of 0 fail Exit's validation: the program shows why and keeps running.
win reg add "$settings_key" /v CheckTime /t REG_DWORD /d 0 /f >/dev/null
start_program
status=0
wine "$setup" /S </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "setup /S succeeded while mobrik.exe could not end"
kill -0 "$pid" 2>/dev/null || fail "the program that could not end has ended"
check_installed
# The registered silent uninstall, run as a deployment tool runs it.
status=0
wine "$install_dir/uninstall.exe" /S "_?=$install_dir_win" </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "$quiet_uninstall exited with 0 while mobrik.exe could not end"
kill -0 "$pid" 2>/dev/null || fail "the program that could not end has ended"
check_installed
echo "windows-installer-test: a program that could not end: setup /S failed, the silent uninstall exited with $status, nothing changed"
kill "$pid" 2>/dev/null || true
wait "$pid" || true
trap - EXIT
win reg add "$settings_key" /v CheckTime /t REG_DWORD /d 5 /f >/dev/null

start_program
uninstall
kill -0 "$pid" 2>/dev/null && fail "uninstall.exe /S left the running program running"
wait "$pid" || true
trap - EXIT
check_removed
[ -n "$(reg_value "$settings_key" Url)" ] || fail "the uninstaller removed the settings unasked"

# 5.
win reg add "$neighbour_key" /v Kept /d yes /f >/dev/null
install
check_installed
# In place, as registered: it ends with 0 when it has removed everything but its
# own file, which a copy of it removes once it has ended.
status=0
wine "$install_dir/uninstall.exe" /S /REMOVESETTINGS "_?=$install_dir_win" </dev/null >/dev/null 2>&1 ||
    status=$?
[ "$status" -eq 0 ] || fail "$quiet_uninstall /REMOVESETTINGS exited with $status"
[ -z "$(ls -A "$install_dir" | grep -vx uninstall.exe)" ] ||
    fail "$quiet_uninstall /REMOVESETTINGS ended, leaving $(ls -A "$install_dir")"
wait_until_removed "$quiet_uninstall /REMOVESETTINGS"
check_removed
! has_key 'HKCU\Software\Halvenox\mobrik' || fail "/REMOVESETTINGS left the settings"
[ "$(reg_value "$neighbour_key" Kept)" = yes ] || fail "/REMOVESETTINGS removed another program's settings"

echo "windows-installer-test: installed, started, uninstalled with and without the settings"
