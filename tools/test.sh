#!/usr/bin/env bash
# Builds Mobrik three ways (Linux, Linux with ASan+UBSan, Windows with MinGW-w64)
# and runs every test; the Windows tests run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# The whole run needs about 3 GB under build/ (four builds, the Wine prefixes);
# on a fuller disk, say so now rather than as failed tests at the end.
free_mb=$(mkdir -p build && df -Pm build | awk 'NR == 2 { print $4 }')
if [ "${free_mb:-0}" -lt 3000 ]; then
    echo "tools/test.sh: only ${free_mb:-?} MB free for build/; the whole run needs about 3 GB" >&2
fi

for preset in linux linux-asan; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
done
cmake --preset windows
cmake --build --preset windows
# The fuzz targets (clang, libFuzzer), each for a short fixed run; tools/fuzz-long.sh runs millions.
cmake --preset fuzz
cmake --build --preset fuzz
# What users install, into build/packages/; tests/packaging installs, starts and
# removes the packages (the .deb with apt-get: as root).
tools/package.sh
if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
    echo "tools/test.sh: not root: packaging_deb_install (apt-get install of the .deb) is skipped" >&2
fi

status=0
ctest --preset linux || status=1
ASAN_OPTIONS=detect_leaks=1 ctest --preset linux-asan || status=1
ctest --preset fuzz || status=1

. tools/wine-env.sh
wine_env_init
trap wine_env_stop EXIT
ctest --preset windows || status=1
exit $status
