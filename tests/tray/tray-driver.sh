#!/usr/bin/env bash
# tray-driver.sh: what a user does with the tray host of $DISPLAY (trayer, see
# tests/fixtures/with-trayer.sh), for the tray tests of both builds:
#   icons                    one line "WINDOW X Y WIDTH HEIGHT" per docked icon
#                            (absolute screen position), nothing when none is docked
#   click BUTTON X Y [COUNT] moves the pointer to (X, Y) and clicks BUTTON COUNT times
#   grab X Y WIDTH HEIGHT FILE  the screen's pixels there, as an 8-bit RGBA PNG
#   look X Y WIDTH HEIGHT    "COLOURS SIGNATURE" of the screen's pixels there: how
#                            many colours, and a hash that tells images apart
#   tint X Y WIDTH HEIGHT    "RED GREEN BLUE": the mean of each over those pixels,
#                            0 to 255, which tells the icon's images apart by colour
#   pixels X Y WIDTH HEIGHT  the screen's pixels there as raw 8-bit red, green, blue,
#                            top row first
# Each command writes "ok" or "failed: why" as the last line of $MOBRIK_DRIVER_STATUS
# when that is set (a Windows program under Wine sees no exit code of Unix programs).
set -uo pipefail

status() {
    [ -n "${MOBRIK_DRIVER_STATUS:-}" ] && echo "$1" >>"$MOBRIK_DRIVER_STATUS"
    return 0
}
fail() {
    echo "tray-driver.sh: $1" >&2
    status "failed: $1"
    exit 1
}

# Absolute "X Y WIDTH HEIGHT" of a window.
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { if (w != "") print x, y, w, h }'
}

children() {
    xwininfo -children -id "$1" 2>/dev/null | awk '/^ +0x[0-9a-f]+ / { print $1 }'
}

case "${1:-}" in
icons)
    panel=""
    for window in $(xdotool search --classname '^panel$' 2>/dev/null); do
        if xprop -id "$window" WM_CLASS 2>/dev/null | grep -q '"panel", "trayer"'; then
            panel=$window
            break
        fi
    done
    [ -n "$panel" ] || fail "no trayer panel on $DISPLAY"
    # trayer holds each icon in a socket window of its panel.
    for socket in $(children "$panel"); do
        for icon in $(children "$socket"); do
            # Only mapped icons are shown.
            xwininfo -id "$icon" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
            echo "$icon $(geometry "$icon")"
        done
    done
    status ok
    ;;
click)
    [ $# -ge 4 ] || fail "usage: click BUTTON X Y [COUNT]"
    # --sync waits until the pointer has moved: 15 s when it is there already.
    eval "$(xdotool getmouselocation --shell 2>/dev/null)" || fail "cannot read the pointer"
    if [ "${X:-}" != "$3" ] || [ "${Y:-}" != "$4" ]; then
        xdotool mousemove --sync "$3" "$4" || fail "cannot move the pointer"
    fi
    xdotool click --repeat "${5:-1}" --delay 80 "$2" || fail "cannot click"
    status ok
    ;;
grab)
    [ $# -ge 6 ] || fail "usage: grab X Y WIDTH HEIGHT FILE"
    import -window root -crop "${4}x${5}+${2}+${3}" +repage -depth 8 "PNG32:$6" ||
        fail "cannot grab the screen"
    status ok
    ;;
look)
    [ $# -ge 5 ] || fail "usage: look X Y WIDTH HEIGHT"
    import -window root -crop "${4}x${5}+${2}+${3}" +repage -depth 8 miff:- |
        identify -format '%k %#\n' - || fail "cannot grab the screen"
    status ok
    ;;
tint)
    [ $# -ge 5 ] || fail "usage: tint X Y WIDTH HEIGHT"
    import -window root -crop "${4}x${5}+${2}+${3}" +repage -depth 8 miff:- |
        identify -format '%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)]\n' - ||
        fail "cannot grab the screen"
    status ok
    ;;
pixels)
    [ $# -ge 5 ] || fail "usage: pixels X Y WIDTH HEIGHT"
    import -window root -crop "${4}x${5}+${2}+${3}" +repage -depth 8 rgb:- ||
        fail "cannot grab the screen"
    status ok
    ;;
*)
    fail "unknown command '${1:-}'"
    ;;
esac
