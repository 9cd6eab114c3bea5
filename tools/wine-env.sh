# Source this to get a private, quiet Wine prefix for the Windows build's tests:
#   . tools/wine-env.sh [PREFIX]        (default: build/wine-prefix)
# It starts a persistent wineserver; `wine_env_stop` ends it, `wine_env_stop_and_wait`
# also waits (30 s at most) until it and every process of the prefix are gone.
MOBRIK_ROOT=${MOBRIK_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${1:-$MOBRIK_ROOT/build/wine-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

wine_env_init() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        timeout 120 wineboot -i </dev/null >/dev/null 2>&1 || return 1
        local reg
        reg=$(mktemp --suffix=.reg)
        cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"=""
REG
        timeout 60 wine regedit /S "$reg" </dev/null >/dev/null 2>&1 || true
        rm -f "$reg"
        timeout 60 wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    # Debian's Wine fonts (fonts-wine: Tahoma and the other faces Windows has) lie
    # in /usr/share/wine/fonts, where this Wine does not look; a prefix gets them
    # in its Fonts folder, where Windows keeps them.
    if [ -d /usr/share/wine/fonts ]; then
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
        ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    fi
    # A persistent server, and Wine's helpers started once with their output
    # away from ctest's pipes, so that test runs do not wait on them.
    # (A server already running for this prefix is fine.)
    wineserver -p </dev/null >/dev/null 2>&1 || true
    timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    return 0
}

wine_env_stop() {
    wineserver -k </dev/null >/dev/null 2>&1 || true
}

wine_env_stop_and_wait() {
    wine_env_stop
    timeout 30 wineserver -w </dev/null >/dev/null 2>&1 || true
}
