#!/bin/bash
# Renders the reference picture of every file in files/ into references/,
# once, with renderers independent of this program; not run by the tests.
# Needs Debian's inkscape (1.2.2, for WMF and EMF) and imagemagick (6.9.11,
# for BMP, ICO and JPEG), used only to make the committed references.
#
# Each reference is the picture on a white background, shrunk to at most
# 256 pixels a side. A file the renderer cannot read gets no reference.
#   ./regenerate-references.sh [file ...]   (default: every file)
set -u
cd "$(dirname "$0")"
mkdir -p references
render() {
    local file=$1 name out tmp
    name=$(basename "$file")
    out=references/$name.png
    tmp=$(mktemp -d)
    rm -f "$out"
    case "${name,,}" in
    *.emf | *.wmf)
        timeout 120 inkscape --export-type=png --export-background=white --export-background-opacity=1 \
            --export-filename="$tmp/full.png" "$file" >/dev/null 2>&1
        ;;
    *.ico | *.cur)
        # The largest image of the icon, as the program shows.
        local best
        best=$(/usr/bin/identify -format '%[scene] %w %h %z\n' "$file" 2>/dev/null |
            awk '{a=$2*$3; if (a>m || (a==m && $4>d)) {m=a; d=$4; s=$1}} END {if (m) print s}')
        [ -n "$best" ] && /usr/bin/convert "$file[$best]" "$tmp/full.png" >/dev/null 2>&1
        ;;
    *)
        /usr/bin/convert "$file[0]" "$tmp/full.png" >/dev/null 2>&1
        ;;
    esac
    if [ -s "$tmp/full.png" ]; then
        /usr/bin/convert "$tmp/full.png" -background white -alpha remove -alpha off -resize '256x256>' -strip \
            "PNG24:$out"
    fi
    rm -rf "$tmp"
}
export -f render
if [ $# -gt 0 ]; then
    printf '%s\n' "$@" | xargs -P 2 -I{} bash -c 'render "$1"' _ {}
else
    ls files/* | xargs -P 2 -I{} bash -c 'render "$1"' _ {}
fi
