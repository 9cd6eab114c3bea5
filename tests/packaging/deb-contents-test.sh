#!/usr/bin/env bash
# deb-contents-test.sh DEB_DIR VERSION: the Debian package in DEB_DIR holds exactly
# what users get (program, menu entry, autostart entry, icons, metainfo), each
# valid, naming one another correctly, with the project's version and the
# dependencies of the program's shared libraries. Needs no root.
set -euo pipefail
deb_dir=$1
version=$2

fail() {
    echo "deb-contents-test: $*" >&2
    exit 1
}

shopt -s nullglob
debs=("$deb_dir"/mobrik_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one mobrik_*.deb in $deb_dir, found ${#debs[@]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "mobrik_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"

tmp=$(mktemp -d /tmp/deb-contents.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"

# Control fields.
[ "$(dpkg-deb -f "$deb" Package)" = mobrik ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
for field in Maintainer Section Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
done
depends=$(dpkg-deb -f "$deb" Depends)
# From the program's shared libraries (dpkg-shlibdeps), and the platform plugin.
for package in libc6 libqt6widgets6 libqt6dbus6 libsecret-1-0 libsodium23 libpulse0 qt6-qpa-plugins; do
    grep -Eq "(^|, )$package( \(|,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# Exactly these files: nothing switched on for every account (no /etc/xdg/autostart),
# none of the build's test programs.
expected="usr/bin/mobrik
usr/share/applications/mobrik.desktop
usr/share/icons/hicolor/128x128/apps/mobrik.png
usr/share/icons/hicolor/16x16/apps/mobrik.png
usr/share/icons/hicolor/24x24/apps/mobrik.png
usr/share/icons/hicolor/256x256/apps/mobrik.png
usr/share/icons/hicolor/32x32/apps/mobrik.png
usr/share/icons/hicolor/48x48/apps/mobrik.png
usr/share/icons/hicolor/64x64/apps/mobrik.png
usr/share/icons/hicolor/scalable/apps/mobrik.svg
usr/share/metainfo/com.halvenox.mobrik.metainfo.xml
usr/share/mobrik/autostart/mobrik.desktop"
actual=$(cd "$tmp/root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] ||
    fail "files differ from the expected list:
$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") || true)"

# The program is this platform's executable, stripped of its symbols.
program=$tmp/root/usr/bin/mobrik
readelf -h "$program" | grep 'Machine:.*X86-64' >/dev/null || fail "usr/bin/mobrik is no x86-64 program"
! readelf -S "$program" | grep '\.symtab' >/dev/null || fail "usr/bin/mobrik is not stripped"
# Its About box tells the package's version.
strings "$program" | grep -x "Mobrik Version $version" >/dev/null || fail "the About box does not say $version"

# Each hicolor PNG has the size of its folder (the PNG header's width and height).
for png in "$tmp"/root/usr/share/icons/hicolor/*x*/apps/mobrik.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
    height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
    [ "${width}x${height}" = "$size" ] || fail "$size/apps/mobrik.png is ${width}x${height}"
done
grep -q "<svg" "$tmp/root/usr/share/icons/hicolor/scalable/apps/mobrik.svg" || fail "scalable icon"

# The entries and the metainfo pass their validators and name what the package has.
apps=$tmp/root/usr/share/applications/mobrik.desktop
autostart=$tmp/root/usr/share/mobrik/autostart/mobrik.desktop
metainfo=$tmp/root/usr/share/metainfo/com.halvenox.mobrik.metainfo.xml
desktop-file-validate "$apps" "$autostart" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate"
key() { sed -n "s/^$2=//p" "$1"; }
# The menu starts the form; login starts into the tray.
[ "$(key "$apps" Exec)" = mobrik ] || fail "$apps: Exec"
[ "$(key "$autostart" Exec)" = "mobrik --tray" ] || fail "$autostart: Exec"
for entry in "$apps" "$autostart"; do
    [ "$(key "$entry" Icon)" = mobrik ] || fail "$entry: Icon"
done
grep -q '^Categories=Network;Email;$' "$apps" || fail "Categories"
grep -q '<launchable type="desktop-id">mobrik.desktop</launchable>' "$metainfo" || fail "launchable"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
echo "deb-contents-test: $(basename "$deb") is complete and valid"
