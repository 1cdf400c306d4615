#!/bin/sh
# The sheet of the show (scripts/show-sheet.sh) is drawn from the program's own runs, one a
# scene: twenty frames in five columns and four rows. Exit 77: no montage here.
#   show_sheet_test.sh SOURCE SUNRISE DATA WORKDIR
source=$1 sunrise=$2 data=$3 work=$4
command -v montage >/dev/null || { echo "skipped: montage (ImageMagick) is not installed"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 1
sh "$source/scripts/show-sheet.sh" -o "$work/sheet.png" "$sunrise" "$data" ||
    { echo "FAILED: the sheet was not drawn"; exit 1; }
size=$(identify -format '%wx%h' "$work/sheet.png") || exit 1
[ "$size" = 1660x932 ] || { echo "FAILED: the sheet is $size, not 1660x932"; exit 1; }
rm -rf "$work"
echo "the sheet of twenty scenes"
