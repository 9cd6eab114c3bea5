#!/usr/bin/env bash
# Builds what users install, into build/packages/:
#   mobrik_<version>_amd64.deb   the Debian package (preset linux, cpack -G DEB)
#   mobrik-<version>-setup.exe   the Windows installer, per user (preset windows, NSIS)
#   mobrik.exe                   the portable Windows program, the built one stripped;
#                                its file name names its settings, so it keeps it
# Every program in them is stripped; their symbols stay in the build folders, beside
# the stripped copies (<build>/packaging/stripped/mobrik.debug, mobrik.exe.debug).
# The version is the CMake project version (top CMakeLists.txt).
# MOBRIK_LINUX_BUILD, MOBRIK_WINDOWS_BUILD and MOBRIK_PACKAGES_DIR override the
# folders (default build/linux, build/windows and build/packages).
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${MOBRIK_LINUX_BUILD:-build/linux}
windows=${MOBRIK_WINDOWS_BUILD:-build/windows}
out=${MOBRIK_PACKAGES_DIR:-build/packages}
tools/install-deps.sh linux windows packages

cmake --preset linux -B "$linux" >/dev/null
cmake --build "$linux" --target mobrik_stripped
cmake --preset windows -B "$windows" >/dev/null
cmake --build "$windows" --target mobrik_installer

rm -rf "$linux/packages"
cpack -G DEB --config "$linux/CPackConfig.cmake" -B "$(cd "$linux" && pwd)/packages" >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$linux/CPackConfig.cmake")

mkdir -p "$out"
rm -f "$out"/mobrik_*.deb "$out"/mobrik-*-setup.exe "$out"/mobrik.exe
cp "$linux/packages/mobrik_${version}_"*.deb "$out"/
cp "$windows/mobrik-$version-setup.exe" "$windows/packaging/stripped/mobrik.exe" "$out"/
ls -l "$out"
