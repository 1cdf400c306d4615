#!/usr/bin/env bash
# Studying the show in a real window under Xvfb: paused inside the dissolve to the photo wall,
# Right and Left step to the frames a headless run draws for those ticks, Page Down and Page Up
# land on the scene starts of its scene log, Home on tick 0; the overlay is in the window and
# nowhere else; playing, the arrows change nothing. Exit 77: no X server here.
#   study_window_test.sh SUNRISE DATA WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
sunrise=$1 data=$2 work=$3
. "$here/xvfb.sh"
need_tools Xvfb xdotool import compare convert
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

stop_on_exit
start_xvfb

fail() { echo "FAILED: $*"; exit 1; }
differing() { compare -metric AE "$1" "$2" null: 2>&1; }

# The headless run the steps are held against (from the same tick, which the tests of --tick
# hold against a run from the start): every frame of the dissolve and the photo wall's first.
"$sunrise" --headless --auto --data "$data" --tick 2689 --ticks 3010 --scene-log ref.csv \
    --frames all </dev/null >/dev/null 2>&1 || fail "the headless run failed"
first_tick() { awk -F, -v s="$1" '$3 == s { print $2; exit }' ref.csv; }
wall=$(first_tick 6)
[ "$(first_tick 5)" = 2689 ] && [ -n "$wall" ] || fail "no scene starts in the headless log"

"$sunrise" --auto --nosound --data "$data" --tick 2689 --scale 3 --no-aspect --frames run \
    --scene-log run.csv </dev/null >console.txt 2>stderr.txt &
sunrise_pid=$!
id=$(timeout 30 xdotool search --sync --name '^Sunrise$' | head -1)
[ -n "$id" ] || fail "no window appeared"
xdotool windowfocus --sync "$id" || fail "no focus"

frames() { ls run | wc -l; }
# Sends a key and waits until the show has presented one frame more (a step, a jump's frame).
key_one_frame() {
    local before
    before=$(frames)
    xdotool key "$1"
    for _ in $(seq 600); do [ "$(frames)" -gt "$before" ] && break; sleep 0.05; done
    [ "$(frames)" -gt "$before" ] || fail "no frame after $1"
    sleep 0.1
}
shots=0
# F12; `shot` is then the picture of the card's own size it saved.
screenshot() {
    shots=$((shots + 1))
    local name
    name=$(printf 'sunrise-%04d' "$shots")
    xdotool key F12
    for _ in $(seq 200); do [ -s "$name-scaled.png" ] && break; sleep 0.05; done
    [ -s "$name.png" ] || fail "no screenshot $name"
    shot=$name.png
}

sleep 0.3
xdotool key p
sleep 0.5
# The number of the frame shown when the pause began (frames are numbered as in a run from the
# start, the first here 2689).
last_frame=$(ls run | sort | tail -1 | tr -dc 0-9)
last_frame=$((10#$last_frame))
steps=(Right Right Right Left Left)
pictures=()
for k in "${steps[@]}"; do
    key_one_frame "$k"
    screenshot
    pictures+=("$shot")
done
# The overlay: in the window over the panel only (3 x 3 pixels a pixel of the card), never in
# the screenshot of the card's own size.
xdotool key Tab
sleep 0.5
import -window "$id" overlay.png || fail "no capture"
xdotool key Tab
sleep 0.5
import -window "$id" plain.png || fail "no capture"
last=${pictures[-1]}
convert "$last" -filter point -resize 960x600 big.png
[ "$(differing plain.png big.png)" = 0 ] || fail "without the overlay the window is not the card's picture"
convert overlay.png -crop 720x180+0+0 +repage panel_in.png
convert big.png -crop 720x180+0+0 +repage panel_big.png
convert overlay.png -crop 960x420+0+180 +repage rest_in.png
convert big.png -crop 960x420+0+180 +repage rest_big.png
n=$(differing panel_in.png panel_big.png)
[ "$n" -gt 5000 ] || fail "the overlay changes only $n pixels"
[ "$(differing rest_in.png rest_big.png)" = 0 ] || fail "the overlay reaches below its panel"
convert overlay.png -crop 960x600+720+0 +repage right_in.png
convert big.png -crop 960x600+720+0 +repage right_big.png
[ "$(differing right_in.png right_big.png)" = 0 ] || fail "the overlay reaches right of its panel"

key_one_frame Next
key_one_frame Prior
key_one_frame Home
xdotool key p
sleep 1
xdotool key Right Left Right Left
sleep 1
# Paused, a key of the show's own (Up) does not hide the Esc that follows.
xdotool key p
sleep 0.3
xdotool key Up
sleep 0.3
xdotool key Escape
for _ in $(seq 200); do jobs -pr | grep -qx "$sunrise_pid" || break; sleep 0.05; done
jobs -pr | grep -qx "$sunrise_pid" && fail "Esc after Up did not end the paused show"
code=0
wait "$sunrise_pid" || code=$?
sunrise_pid=
[ "$code" -eq 0 ] || fail "exit code $code"
grep -q "FPS:" console.txt || fail "no frame-rate line"

# The ticks of the frames presented after the pause, from the run's log.
tick_of_frame() { awk -F, -v f="$1" '$1 == f { print $2; exit }' run.csv; }
paused_tick=$(tick_of_frame "$last_frame")
expected=($((paused_tick + 1)) $((paused_tick + 2)) $((paused_tick + 3)) $((paused_tick + 2)) \
    $((paused_tick + 1)))
for i in "${!steps[@]}"; do
    n=$((last_frame + 1 + i))
    t=$(tick_of_frame "$n")
    [ "$t" = "${expected[$i]}" ] || fail "step $i (${steps[$i]}) shows tick $t, not ${expected[$i]}"
    ref=$(printf 'all/frame_%06d.png' "$t")
    [ -s "$ref" ] || fail "paused at $paused_tick: past the headless frames"
    got=$(printf 'run/frame_%06d.png' "$n")
    [ "$(differing "$got" "$ref")" = 0 ] || fail "the step to tick $t is not the headless frame"
    [ "$(differing "${pictures[$i]}" "$ref")" = 0 ] ||
        fail "the screenshot at tick $t is not the headless frame"
done
n=$((last_frame + 1 + ${#steps[@]}))
[ "$(tick_of_frame "$n")" = "$wall" ] || fail "Page Down shows tick $(tick_of_frame "$n"), not $wall"
[ "$(tick_of_frame $((n + 1)))" = 2689 ] || fail "Page Up shows tick $(tick_of_frame $((n + 1)))"
[ "$(tick_of_frame $((n + 2)))" = 0 ] || fail "Home shows tick $(tick_of_frame $((n + 2)))"
# Playing on from tick 0, the arrows changed nothing: the ticks only go up.
awk -F, -v from=$((n + 2)) 'NR > 1 && $1 >= from { if ($2 < last) { print "back at " $1; exit 1 } last = $2 }' \
    run.csv || fail "the show went back while it played"
[ "$(awk -F, 'END { print $2 }' run.csv)" -gt 35 ] || fail "the show did not play on"
rm -rf all run

# A run real from its start (no seek before the show): paused, Page Down and Right show the
# headless frames of scene 2's first tick and the next, labelled with those ticks. (Its display
# once kept the phase of its first timer call through the jump, and both came a tick off.)
"$sunrise" --headless --auto --data "$data" --ticks 1200 --scene-log ref.csv --frames all \
    </dev/null >/dev/null 2>&1 || fail "the headless run from the start failed"
grid=$(first_tick 2)
[ -n "$grid" ] || fail "no scene 2 in the headless log"
"$sunrise" --auto --nosound --data "$data" --scale 3 --no-aspect --frames run --scene-log run.csv \
    --present-log shown.csv </dev/null >console.txt 2>stderr.txt &
sunrise_pid=$!
id=$(timeout 30 xdotool search --sync --name '^Sunrise$' | head -1)
[ -n "$id" ] || fail "no window appeared for the run from the start"
xdotool windowfocus --sync "$id" || fail "no focus"
for _ in $(seq 200); do [ "$(frames)" -gt 140 ] && break; sleep 0.05; done
xdotool key p
sleep 0.5
paused_frames=$(frames)
key_one_frame Next
key_one_frame Right
xdotool key Escape
wait "$sunrise_pid" || fail "the run from the start did not end well"
sunrise_pid=
for i in 0 1; do
    n=$((paused_frames + i))
    t=$(tick_of_frame "$n")
    [ "$t" = $((grid + i)) ] || fail "from the start, the frame after the jump $i shows tick $t, not $((grid + i))"
    [ "$(differing "$(printf 'run/frame_%06d.png' "$n")" "$(printf 'all/frame_%06d.png' "$t")")" = 0 ] ||
        fail "from the start, tick $t after the jump is not the headless frame"
done
# And the window never went back from a step to the frame before it, not for one refresh (a step
# once left its frame queued behind the copy shown at once).
awk -F, -v from="$grid" 'NR > 1 && $4 == from { on = 1 } on { if ($4 < last) { print $0; exit 1 } last = $4 }' \
    shown.csv || fail "the window showed an older frame after a step"
rm -rf all run
echo "steps, jumps and the overlay as a headless run has them"
