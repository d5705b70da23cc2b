#!/bin/sh
# The icon compiled into a Windows program: resource 1 (ICON_GROUP when set: the
# installer's is NSIS's 103) is an icon group holding
# every size the build drew from the SVG, 16 to 256 pixels in 32-bit colour,
# and each image is that size's PNG pixel for pixel (read with icoutils'
# wrestool and icotool, compared with ImageMagick).
# Usage: [ICON_GROUP=N] icon_resources.sh ICON_PNG_FOLDER PROGRAM.exe...
set -u
. "$(dirname "$0")/checks.sh"
pngs=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected="16 24 32 48 64 128 256"
group=${ICON_GROUP:-1}
for exe in "$@"; do
    name=$(basename "$exe")
    rm -f "$work"/*
    if ! wrestool -x --type=14 --name="$group" -o "$work/group.ico" "$exe" 2>"$work/err" ||
        [ ! -s "$work/group.ico" ]; then
        fail "$name: no icon group $group ($(cat "$work/err"))"
        continue
    fi
    sizes=$(icotool -l "$work/group.ico" | sed -n 's/.*--width=\([0-9]*\) .*--bit-depth=32.*/\1/p' |
        sort -n | tr '\n' ' ' | sed 's/ $//')
    expect "$name: the icon group's 32-bit sizes" "$sizes" "$expected"
    icotool -x -o "$work" "$work/group.ico"
    for size in $expected; do
        image=$(ls "$work"/group_*_"${size}x${size}x32.png" 2>/dev/null | head -n 1)
        if [ -z "$image" ]; then
            fail "$name: no ${size}x${size} image to compare"
            continue
        fi
        differ=$(compare -metric AE "$image" "$pngs/$size/korvel.png" null: 2>&1) || true
        expect "$name: the ${size}x${size} image is the SVG's drawing" "$differ" "0"
    done
done
[ "$failures" -eq 0 ] || exit 1
