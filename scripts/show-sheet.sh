#!/bin/sh
# Draws docs/show.png: the middle frame of every scene of a headless run, with its number and
# name. Needs ImageMagick's montage. Usage: scripts/show-sheet.sh [PROGRAM [DATA [OUT]]]
set -eu
cd "$(dirname "$0")/.."
program=${1:-build/sunrise}
data=${2:-build/data}
out=${3:-docs/show.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --headless --auto --data "$data" --ticks 14300 --frames "$work/frames" \
    --scene-log "$work/scenes.csv" >/dev/null
# The middle frame of each scene, from the log (frame,tick,scene,...).
awk -F, 'NR > 1 { if (!($3 in first)) first[$3] = $1; last[$3] = $1 }
         END { for (s = 1; s <= 20; s++) printf "%d %d\n", s, int((first[s] + last[s]) / 2) }' \
    "$work/scenes.csv" > "$work/middle"
"$program" --list-scenes > "$work/names"
set --
while read -r scene frame; do
    name=$(awk -v n="$scene" '$1 == n { $1 = ""; sub(/^ /, ""); print }' "$work/names")
    set -- "$@" -label "$scene  $name" "$(printf '%s/frames/frame_%06d.png' "$work" "$frame")"
done < "$work/middle"
montage "$@" -tile 5x4 -geometry 320x200+6+6 -background '#101010' -fill '#e0e0e0' \
    -font DejaVu-Sans -pointsize 13 "$out"
echo "wrote $out"
