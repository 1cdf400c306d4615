#!/bin/sh
# Draws a sheet of the show: the middle frame of every scene with its number and name (the
# picture docs/show.png). Needs ImageMagick's montage.
#   scripts/show-sheet.sh [-o OUT.png] [--frames DIR] [--scene-log FILE] [PROGRAM [DATA]]
# OUT is show-sheet.png in the current folder unless given (-o docs/show.png redraws the docs').
# Without --frames it renders only the frames it shows, one short run a scene; with a --frames
# folder of an earlier headless run (and its --scene-log, else one is made) it takes each
# scene's frame nearest the middle from there.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=show-sheet.png frames='' log=''
while [ $# -gt 0 ]; do
    case $1 in
        -o) out=$2; shift 2 ;;
        --frames) frames=$2; shift 2 ;;
        --scene-log) log=$2; shift 2 ;;
        -h|--help) sed -n '2,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
        -*) echo "show-sheet.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
        *) break ;;
    esac
done
program=${1:-$top/build/sunrise}
data=${2:-$top/build/data}
command -v montage >/dev/null || { echo "show-sheet.sh: montage (ImageMagick) is not installed" >&2; exit 1; }
[ -z "$frames" ] || [ -d "$frames" ] || { echo "show-sheet.sh: no folder $frames" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() { "$program" --headless --auto --data "$data" "$@" </dev/null >/dev/null 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }; }
if [ -z "$log" ]; then
    log=$work/scenes.csv
    run --ticks 14300 --scene-log "$log"
fi

# Each scene's first and last frame from the log (frame,tick,scene,...), and its middle; with a
# folder of frames, the frame in it nearest the middle.
: >"$work/have"
[ -z "$frames" ] || ls "$frames" | sed -n 's/^frame_0*\([0-9][0-9]*\)\.png$/\1/p' >"$work/have"
awk -F, -v folder="$frames" -v have_file="$work/have" '
    BEGIN { while ((getline n < have_file) > 0) have[n] = 1 }
    FNR > 1 {
        if (!($3 in first)) first[$3] = $1
        last[$3] = $1
        if ($1 in have) kept[$3] = kept[$3] " " $1
    }
    END {
        for (s = 1; s <= 20; s++) {
            if (!(s in first)) { print "show-sheet.sh: the log has no scene " s > "/dev/stderr"; exit 1 }
            middle = int((first[s] + last[s]) / 2); pick = middle
            if (folder != "") {
                if (!(s in kept)) { print "show-sheet.sh: no frame of scene " s " in " folder > "/dev/stderr"; exit 1 }
                n = split(kept[s], f, " "); pick = f[1]
                for (i = 2; i <= n; i++) if ((f[i] - middle) ^ 2 < (pick - middle) ^ 2) pick = f[i]
            }
            print s, pick
        }
    }' "$log" >"$work/picks"

if [ -z "$frames" ]; then
    # One run a scene up to its frame: --frames-every N keeps frame N alone (frame 0 too, for
    # the first scene, which starts there). Each run has a folder of its own (the program
    # refuses a folder that holds frames already); its frame joins the others.
    frames=$work/frames
    mkdir -p "$frames"
    while read -r scene frame; do
        run --scene "$scene" --ticks $((frame + 1)) --frames "$work/scene$scene" \
            --frames-every "$frame"
        name=$(printf 'frame_%06d.png' "$frame")
        mv "$work/scene$scene/$name" "$frames/$name" || exit 1
    done <"$work/picks"
fi

"$program" --list-scenes >"$work/names"
set --
while read -r scene frame; do
    name=$(awk -v n="$scene" '$1 == n { $1 = ""; sub(/^ /, ""); print }' "$work/names")
    file=$(printf '%s/frame_%06d.png' "$frames" "$frame")
    [ -f "$file" ] || { echo "show-sheet.sh: $file was not written" >&2; exit 1; }
    set -- "$@" -label "$scene  $name" "$file"
done <"$work/picks"
montage "$@" -tile 5x4 -geometry 320x200+6+6 -background '#101010' -fill '#e0e0e0' \
    -font DejaVu-Sans -pointsize 13 "$out"
echo "wrote $out"
