#!/usr/bin/env bash
# with-wine.sh PREFIX COMMAND...: a Wine prefix of the end-to-end tests' own at
# PREFIX, its wineserver started on this $DISPLAY (so that the program's windows
# and tray icon appear there) and stopped at the end. Sound goes to the audio
# server of with-pulse.sh when there is one.
set -euo pipefail
prefix=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/lib.sh"
# shellcheck source=../../tools/wine-env.sh
. "$here/../../tools/wine-env.sh" "$prefix"
fixture_at_exit wine_env_stop
wine_env_stop # a server of an earlier run knows another display
wine_env_init
if [ -n "${PULSE_SERVER:-}" ]; then
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1
fi
fixture_run "$@"
