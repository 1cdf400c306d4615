#!/usr/bin/env bash
# The window on a 1280 x 1024 desktop under Xvfb, with a window manager or without one: a scale
# too large for the desktop is clamped, fullscreen (Alt+Enter, F11, --fullscreen) shows the whole
# 4:3 picture on the whole screen and comes back to the window's size, and F12 never replaces a
# file. Exit 77: no X server, or the window manager is not installed.
#   window_desktop_test.sh SUNRISE WORKDIR WM   (WM: none, or a window manager's command)
set -u
here=$(cd "$(dirname "$0")" && pwd)
sunrise=$1 work=$2 wm=$3
. "$here/xvfb.sh"
need_tools Xvfb xdotool xwininfo xprop import compare convert identify
if [ "$wm" != none ] && ! command -v "$wm" >/dev/null; then
    echo "skipped: the window manager $wm is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

stop_on_exit
start_xvfb

fail() { echo "FAILED ($wm): $*"; exit 1; }

if [ "$wm" != none ]; then
    # A home of its own: the window manager reads and writes its settings there. A busy machine
    # (the sanitizer tests beside it) has taken openbox over 5 s to start; one that ends at once
    # is started again.
    for _ in 1 2 3; do
        HOME="$work" "$wm" >wm.log 2>&1 &
        wm_pid=$!
        for _ in $(seq 400); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break 2
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.05
        done
        cat wm.log
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "$wm did not start"
fi

# The window's inner area on the screen: X Y WIDTH HEIGHT.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}
# Waits (three seconds at most) until the window's geometry is the one given.
await_geometry() {
    local id=$1 want=$2
    for _ in $(seq 60); do
        [ "$(geometry "$id")" = "$want" ] && return 0
        sleep 0.05
    done
    return 1
}
# The window manager's frame round the window: LEFT RIGHT TOP BOTTOM (0 0 0 0 without one).
frame() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ,)
    echo "${extents:-0 0 0 0}"
}
# The window, frame and all, lies on the screen.
on_screen() {
    local x y w h l r t b
    read -r x y w h <<<"$(geometry "$1")"
    read -r l r t b <<<"$(frame "$1")"
    [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le 1280 ] &&
        [ $((y + h + b)) -le 1024 ]
}
differing() { compare -metric AE "$1" "$2" null: 2>&1; }

# F12, then the name of the screenshot pair it saved (sunrise-NNNN) in $shot.
shots=0 shot=''
screenshot() {
    xdotool key F12
    local before=$shots
    for _ in $(seq 100); do
        shots=$(grep -c 'sunrise: screenshot .*-scaled.png' stderr.txt)
        [ "$shots" -gt "$before" ] && break
        sleep 0.05
    done
    [ "$shots" -gt "$before" ] || fail "$name: F12 saved nothing ($(cat stderr.txt))"
    shot=$(grep 'sunrise: screenshot ' stderr.txt | tail -1 |
        sed 's|.*/\(sunrise-[0-9]*\)-scaled.png$|\1|')
}

# Fullscreen: the window covers the screen and the screen shows the whole picture, as the
# program saw it, centred.
check_fullscreen() {
    local id=$1 how=$2
    await_geometry "$id" "0 0 1280 1024" || fail "$name: $how is not fullscreen: $(geometry "$id")"
    sleep 0.3 # a few frames at the new size
    screenshot
    import -window root "screen-$shot.png" || fail "$name: no capture"
    local w h
    read -r w h <<<"$(identify -format '%w %h' "$shot-scaled.png")"
    [ "$w x $h" = "1280 x 960" ] || fail "$name: $how shows a $w x $h picture, not 1280 x 960"
    convert "screen-$shot.png" -crop "${w}x${h}+$(((1280 - w) / 2))+$(((1024 - h) / 2))" +repage \
        "picture-$shot.png"
    local n
    n=$(differing "picture-$shot.png" "$shot-scaled.png")
    [ "$n" = 0 ] || fail "$name: $how: $n pixels of the screen differ from the picture"
}

# Back in the window: its size as before, showing the picture it saves.
check_window() {
    local id=$1 how=$2 size=$3
    local x y w h
    for _ in $(seq 60); do
        read -r x y w h <<<"$(geometry "$id")"
        [ "$w x $h" = "$size" ] && break
        sleep 0.05
    done
    [ "$w x $h" = "$size" ] || fail "$name: after $how the window is $w x $h, not $size"
    on_screen "$id" || fail "$name: after $how the window leaves the screen: $(geometry "$id")"
    sleep 0.3
    screenshot
    import -window "$id" "window-$shot.png" || fail "$name: no capture"
    local n
    n=$(differing "window-$shot.png" "$shot-scaled.png")
    [ "$n" = 0 ] || fail "$name: after $how $n pixels of the window differ from its picture"
}

# session NAME ARGS...: the test card in a folder of its own; sets $id.
session() {
    name=$1
    shift
    mkdir -p "$work/$name" && cd "$work/$name" || fail "no folder $name"
    # A screenshot someone saved before: it keeps its number, and no new file replaces it.
    echo mine >mine.txt
    cp mine.txt sunrise-0001-scaled.png
    shots=0
    "$sunrise" --test-card --mode 4 "$@" </dev/null >console.txt 2>stderr.txt &
    sunrise_pid=$!
    id=$(timeout 20 xdotool search --sync --name '^Sunrise$' | head -1)
    [ -n "$id" ] || fail "$name: no window appeared"
    sleep 0.5
    xdotool windowfocus --sync "$id" || fail "$name: no focus"
}
end_session() {
    xdotool key Escape
    local code=0
    wait "$sunrise_pid" || code=$?
    sunrise_pid=
    [ "$code" -eq 0 ] || fail "$name: exit code $code"
    cmp -s mine.txt sunrise-0001-scaled.png || fail "$name: sunrise-0001-scaled.png replaced"
    [ ! -e sunrise-0001.png ] || fail "$name: sunrise-0001.png written beside a taken number"
    cd "$work" || exit 1
}

# A scale the desktop cannot hold: the largest whose window fits with its frame, and a line
# that says so.
session too_large --scale 16
sleep 0.5 # the window manager has framed it
read -r l r t b <<<"$(frame "$id")"
n=$(((1280 - l - r) / 320))
[ $(((1024 - t - b) / 240)) -lt $n ] && n=$(((1024 - t - b) / 240))
fitting="$((320 * n)) x $((240 * n))"
read -r _ _ w h <<<"$(geometry "$id")"
[ "$w x $h" = "$fitting" ] || fail "--scale 16 opens a $w x $h window, not $fitting"
on_screen "$id" || fail "--scale 16 leaves the screen: $(geometry "$id"), frame $(frame "$id")"
grep -q "sunrise: --scale 16 does not fit the desktop (1280 x 1024): the window is $fitting" \
    stderr.txt || fail "no line on the clamped scale: $(cat stderr.txt)"
end_session

# Both keys there and back, from a window at scale 2.
session toggle --scale 2
check_window "$id" "opening" "640 x 480"
for key in alt+Return F11; do
    xdotool key "$key"
    check_fullscreen "$id" "$key"
    xdotool key "$key"
    check_window "$id" "$key twice" "640 x 480"
done
end_session

# Started fullscreen with a scale too large: back in the window, the clamped size.
session fullscreen --fullscreen --scale 16
check_fullscreen "$id" "--fullscreen"
xdotool key alt+Return
check_window "$id" "leaving --fullscreen" "$fitting"
end_session

# Pause: the title says so until P comes again.
title_becomes() {
    for _ in $(seq 40); do [ "$(xdotool getwindowname "$id")" = "$1" ] && return 0; sleep 0.05; done
    return 1
}
session pause --scale 2
xdotool key p
title_becomes "Sunrise (paused)" || fail "paused, the title is '$(xdotool getwindowname "$id")'"
xdotool key p
title_becomes "Sunrise" || fail "resumed, the title is '$(xdotool getwindowname "$id")'"
end_session

echo "the window fits the desktop, fullscreen shows the whole picture, the title tells a pause ($wm)"
