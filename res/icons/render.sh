#!/bin/bash
# Renders the icon sources into the PNGs and .ico files that the build embeds.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert; only for re-rendering,
# the rendered files are committed.
#
# Each icon has three hand-tuned sources, one per pixel grid, so that its outlines
# fall on whole pixels where it matters most:
#   <name>-16.svg  16, 20 and 22 pixels (bolder from the 16 grid than from the 24, and at
#                  22 its outer edges still fall on whole pixels)
#   <name>-24.svg  24 pixels
#   <name>.svg     32 pixels and up
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

sizes=(16 20 22 24 32 48 64 128 256)
ico_sizes=(16 20 24 32 48)
names=(app idle new-mail checking no-new-mail)

source_for() { # name size
    if (($2 <= 22)); then
        echo "$1-16.svg"
    elif (($2 <= 24)); then
        echo "$1-24.svg"
    else
        echo "$1.svg"
    fi
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# At 20 pixels the 16 grid's horizontal outlines would straddle two rows at half
# strength, too faint on a light panel: the drawing moves down half a pixel.
source_at() { # name size
    local source
    source=$(source_for "$1" "$2")
    if (($2 == 20)); then
        sed 's/viewBox="0 0 16 16"/viewBox="0 -0.4 16 16"/' "$source" >"$tmp/$1-$2.svg"
        source=$tmp/$1-$2.svg
    fi
    echo "$source"
}

for name in "${names[@]}"; do
    for size in "${sizes[@]}"; do
        rsvg-convert --width "$size" --height "$size" --format png \
            --output "$tmp/$name-$size.png" "$(source_at "$name" "$size")"
        # 8 bits per channel, RGBA, no dates or other chunks that would change on every
        # run: Qt's XEmbed tray draws 16-bit PNGs as garbage.
        convert "$tmp/$name-$size.png" -strip -depth 8 \
            -define png:exclude-chunks=date,time,tIME \
            "PNG32:$name-$size.png"
    done
    entries=("${ico_sizes[@]}")
    [ "$name" = app ] && entries+=(256)
    files=()
    for size in "${entries[@]}"; do
        files+=("$name-$size.png")
    done
    # Every entry as 32-bit colour with alpha; ImageMagick stores the 256 one as PNG.
    convert "${files[@]}" -depth 8 "ICO:$name.ico"
done
