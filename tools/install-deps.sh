#!/usr/bin/env bash
# tools/install-deps.sh [GROUP...]: installs the Debian 12 packages of those groups
# of tools/packages.txt (linux, windows, demo, test, artwork, bench, fuzz,
# packages), all of them when none is named; root or sudo. Before it installs, it
# says which packages are missing and how much apt will fetch for them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wanted=("$@")
for group in "${wanted[@]}"; do
    grep -qxF "[$group]" "$here/packages.txt" || {
        echo "install-deps.sh: no group '$group' in tools/packages.txt" >&2
        exit 2
    }
done

# The packages of the wanted groups (every group when none is named), each once.
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$here/packages.txt" |
    awk -v groups=" ${wanted[*]:-} " '
        /^\[.*\]$/ { group = substr($0, 2, length($0) - 2); next }
        (groups == "  " || index(groups, " " group " ")) && !seen[$0]++ { print }')
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "The ${#packages[@]} packages needed are installed: nothing to fetch."
    exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update
# What apt would download: the archives it names with their sizes, dependencies
# included, none that it already holds.
bytes=$(apt-get install --print-uris -qq --no-install-recommends "${missing[@]}" 2>/dev/null |
    awk '{ total += $3 } END { print total + 0 }')
if ((bytes >= 1000000)); then
    amount="$(((bytes + 500000) / 1000000)) MB"
else
    amount="$(((bytes + 500) / 1000)) kB"
fi
echo "Installing ${#missing[@]} packages (${missing[*]}) and what they need: $amount to fetch."
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
