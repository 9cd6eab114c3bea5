# Source this to get a private, quiet Wine prefix for the Windows build's tests:
#   . tools/wine-env.sh [PREFIX]        (default: build/wine-prefix)
# It starts a persistent wineserver; `wine_env_stop` ends it, `wine_env_stop_and_wait`
# also waits (30 s at most) until it and every process of the prefix are gone.
# A new prefix is a copy of one made once (MOBRIK_WINE_TEMPLATE, default
# build/wine-template) whose program files are hard links: a prefix is 700 MB, of
# which the registry and the rest that Wine writes are 5 MB, and the tests make a
# dozen prefixes.
MOBRIK_ROOT=${MOBRIK_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX=${1:-$MOBRIK_ROOT/build/wine-prefix}
MOBRIK_WINE_TEMPLATE=${MOBRIK_WINE_TEMPLATE:-$MOBRIK_ROOT/build/wine-template}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Makes a prefix from nothing at $WINEPREFIX.
wine_env_make() {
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
}

# Copies the template to $WINEPREFIX, the program files (which nothing writes) as
# hard links, the rest as files of its own: wineserver writes a registry file
# that has more than one link in place, and Wine rewrites its .ini files. The copy
# is made aside and put in place with system.reg, the mark of a whole prefix, last:
# a copy cut short is neither taken for a prefix nor writes through to the template.
wine_env_clone() {
    local template=$1 staging file copied=yes
    staging=$(mktemp -d "$WINEPREFIX.clone.XXXXXX") || return 1
    if cp -a -l "$template/." "$staging/" 2>/dev/null; then
        while IFS= read -r -d '' file; do
            cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file" || {
                copied=no
                break
            }
        done < <(find "$staging" -type f -links +1 ! \( -iname '*.dll' -o -iname '*.exe' \
            -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.acm' -o -iname '*.ocx' \
            -o -iname '*.cpl' -o -iname '*.tlb' -o -iname '*.ax' -o -iname '*.ds' \
            -o -iname '*.msstyles' -o -iname '*.mui' -o -iname '*.com' -o -iname '*.nls' \) -print0)
    else
        # another file system: a plain copy
        rm -rf "$staging" && mkdir "$staging" && cp -a "$template/." "$staging/" || copied=no
    fi
    local status=1
    if [ "$copied" = yes ] && mv "$staging/system.reg" "$staging.reg" && mkdir -p "$WINEPREFIX" &&
        cp -a -l "$staging/." "$WINEPREFIX/" && mv "$staging.reg" "$WINEPREFIX/system.reg"; then
        status=0
    fi
    rm -rf "$staging" "$staging.reg"
    return $status
}

# The template, made once and never run afterwards, so that a copy of it is a
# prefix at rest. One maker at a time; the others wait for it.
wine_env_template() {
    mkdir -p "$(dirname "$MOBRIK_WINE_TEMPLATE")"
    (
        flock -w 300 9 || exit 1
        [ -f "$MOBRIK_WINE_TEMPLATE/system.reg" ] && exit 0
        rm -rf "$MOBRIK_WINE_TEMPLATE"
        WINEPREFIX=$MOBRIK_WINE_TEMPLATE
        wine_env_make || {
            wineserver -k </dev/null >/dev/null 2>&1
            rm -rf "$MOBRIK_WINE_TEMPLATE"
            exit 1
        }
    ) 9>"$MOBRIK_WINE_TEMPLATE.lock"
}

wine_env_init() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine_env_template || return 1
        wine_env_clone "$MOBRIK_WINE_TEMPLATE" || return 1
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
