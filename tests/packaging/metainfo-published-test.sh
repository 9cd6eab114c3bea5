#!/usr/bin/env bash
# metainfo-published-test.sh SOURCE_DIR WORK_DIR: the AppStream metainfo made with
# a homepage and a screenshots address (packaging/linux/Metainfo.cmake) passes
# `appstreamcli validate --pedantic`, names the homepage, and each screenshot it
# names is a file of docs/screenshots, which the address publishes as it is.
set -euo pipefail
src=$1
work=$2
fail() {
    echo "metainfo-published-test: $*" >&2
    exit 1
}
rm -rf "$work" && mkdir -p "$work"
out=$work/com.halvenox.mobrik.metainfo.xml
base=https://mobrik.example/screenshots
cmake -DTEMPLATE="$src/packaging/linux/com.halvenox.mobrik.metainfo.xml.in" -DOUTPUT="$out" \
    -DMOBRIK_HOMEPAGE_URL=https://mobrik.example/ -DMOBRIK_SCREENSHOTS_URL="$base/" \
    -P "$src/packaging/linux/Metainfo.cmake" || fail "cmake -P Metainfo.cmake"
appstreamcli validate --no-net --pedantic "$out" || fail "appstreamcli validate"
grep -q '<url type="homepage">https://mobrik.example/</url>' "$out" || fail "no homepage"
mapfile -t images < <(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$out")
[ "${#images[@]}" -ge 2 ] || fail "expected the form and the tray, found ${#images[@]} screenshots"
for image in "${images[@]}"; do
    name=${image#"$base/"}
    [ "$name" != "$image" ] || fail "$image is not under $base"
    [ -f "$src/docs/screenshots/$name" ] || fail "$image: no docs/screenshots/$name"
done
echo "metainfo-published-test: valid, homepage and ${#images[@]} screenshots from docs/screenshots"
