#!/usr/bin/env bash
# A real window under Xvfb: the test card in one mode, the window's picture captured from the X
# server and compared with the screenshots the program saves on F12. Exit 77: no X server here.
#   window_test.sh SUNRISE WORKDIR CHECK ARGS...   (CHECK: colour or grey)
set -u
here=$(cd "$(dirname "$0")" && pwd)
sunrise=$1 work=$2 check=$3
shift 3
. "$here/xvfb.sh"
need_tools Xvfb xdotool import compare convert
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

stop_on_exit
start_xvfb

fail() { echo "FAILED: $*"; exit 1; }

# One session: start the test card, capture the window once it shows, F12, compare, Esc.
#   session NAME EXTRA-ARGS...
session() {
    local name=$1
    shift
    mkdir -p "$name" && cd "$name" || fail "no folder $name"
    "$sunrise" --test-card "$@" </dev/null >console.txt 2>stderr.txt &
    sunrise_pid=$!
    local id
    id=$(timeout 20 xdotool search --sync --name '^Sunrise$' | head -1)
    [ -n "$id" ] || fail "$name: no window appeared"
    sleep 0.5  # a few frames at 70 Hz
    xdotool windowfocus --sync "$id" key F12 || fail "$name: F12 not sent"
    for _ in $(seq 100); do [ -s sunrise-0001-scaled.png ] && break; sleep 0.05; done
    [ -s sunrise-0001.png ] && [ -s sunrise-0001-scaled.png ] || fail "$name: no screenshots"
    import -window "$id" window.png || fail "$name: no capture"
    xdotool key Escape
    local code=0
    wait "$sunrise_pid" || code=$?
    sunrise_pid=
    [ "$code" -eq 0 ] || fail "$name: exit code $code"
    cd ..
}

# Pixels that differ between two pictures of the same size.
differing() { compare -metric AE "$1" "$2" null: 2>&1; }

# 4:3 with sharp scaling: the window shows exactly the scaled screenshot.
session aspect --scale 2 "$@"
[ "$(identify -format %wx%h aspect/window.png)" = 640x480 ] || fail "4:3 window is not 640x480"
n=$(differing aspect/window.png aspect/sunrise-0001-scaled.png)
[ "$n" = 0 ] || fail "4:3: $n pixels of the window differ from the scaled screenshot"

# Square pixels at 3x: every 3 x 3 block of the window is one pixel of the native frame.
session square --scale 3 --no-aspect "$@"
[ "$(identify -format %wx%h square/window.png)" = 960x600 ] || fail "square window is not 960x600"
convert square/window.png -sample 320x200 square/window-native.png
n=$(differing square/window-native.png square/sunrise-0001.png)
[ "$n" = 0 ] || fail "square: $n pixels differ from the native screenshot"
convert square/sunrise-0001.png -filter point -resize 960x600 square/native-big.png
n=$(differing square/window.png square/native-big.png)
[ "$n" = 0 ] || fail "square: the window is not the native frame enlarged 3x ($n pixels)"

# The picture itself: grey modes show no colour at all, colour modes show full colour bars.
saturation=$(convert aspect/sunrise-0001.png -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:)
case $check in
grey) [ "$saturation" = 0 ] || fail "grey mode shows colour (saturation $saturation)" ;;
colour) [ "$saturation" = 1 ] || fail "colour mode lacks full colour (saturation $saturation)" ;;
esac
echo "window pictures match ($check)"
