#!/bin/sh
# Regenerates the run-length bitmaps here and their references; not run by
# the tests. Needs ImageMagick 6 (Debian's imagemagick package, used once to
# make these files; the files here came from 6.9.11-60).
#
# Each rle8_wN.bmp is ImageMagick's RLE8 writing of its built-in rose picture
# reduced to 12 colours, at a width that is not a multiple of four: it pads
# every row with a run past the right edge. Each rle8_wN.ppm is ImageMagick's
# reading of the same picture written as an uncompressed bitmap (same colour
# table), the pixels the writer meant; the tests match them exactly.
#
# ImageMagick's reading of the run-length .bmp itself agrees with the .ppm at
# every width but 1 and 2, where its reader loses pixels of rows whose padding
# run reaches past the end of its pixel buffer; the script says where.
# ImageMagick 6 writes no RLE4 (asked for 4 bits, it still writes RLE8), so
# run-length 4-bit rows past the edge are covered by BmpFixtureTest alone.
set -e
cd "$(dirname "$0")"
for w in 1 2 3 5 6 7 13 101; do
    if [ "$w" -lt 10 ]; then h=4; else h=9; fi
    /usr/bin/convert rose: -resize "${w}x${h}!" -colors 12 -compress RLE -type Palette "BMP3:rle8_w$w.bmp"
    /usr/bin/convert rose: -resize "${w}x${h}!" -colors 12 -compress None -type Palette BMP3:/tmp/rle8-plain.bmp
    /usr/bin/convert /tmp/rle8-plain.bmp -depth 8 "rle8_w$w.ppm"
    /usr/bin/convert "rle8_w$w.bmp" -depth 8 /tmp/rle8-read-back.ppm
    cmp -s /tmp/rle8-read-back.ppm "rle8_w$w.ppm" || echo "width $w: ImageMagick reads its own .bmp differently"
done
rm -f /tmp/rle8-read-back.ppm /tmp/rle8-plain.bmp
