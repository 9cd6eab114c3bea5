#!/usr/bin/env bash
# with-wine-dpi.sh DPI COMMAND...: run inside with-wineprefix.sh, gives its prefix
# the screen scale DPI (96 is 100 %, 144 is 150 %) and runs COMMAND. Wine's
# processes read the scale when they start: when the prefix had another, its server
# (and with it the desktop process that draws the tray) is ended and started again.
set -euo pipefail
if [ $# -lt 2 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: with-wine-dpi.sh DPI COMMAND..." >&2
    exit 2
fi
dpi=$1
shift
: "${WINEPREFIX:?with-wine-dpi.sh runs inside with-wineprefix.sh}"

key='HKCU\Control Panel\Desktop'
now=$(timeout 60 wine reg query "$key" /v LogPixels 2>/dev/null </dev/null |
    awk '/LogPixels/ { print $NF }' | tr -d '\r' || true)
if ! [[ $now =~ ^0x[0-9a-fA-F]+$ ]] || ((now != dpi)); then
    timeout 60 wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
    wineserver -k </dev/null >/dev/null 2>&1 || true
    timeout 30 wineserver -w </dev/null >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1 || true
    timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
exec "$@"
