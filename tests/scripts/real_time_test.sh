#!/usr/bin/env bash
# The show in real time, in a window under Xvfb, the music on the sequencer that keeps to the
# real clock (no sound device): its first frame is drawn at tick 0, and P typed twice (a pause of
# two seconds) leaves the song and the ticks in step, the clock standing still meanwhile. Exit
# 77: no X server here.
#   real_time_test.sh SUNRISE DATA WORKDIR
set -u
sunrise=$1 data=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
need_tools Xvfb bc
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
stop_on_exit
start_xvfb
fail() { echo "FAILED: $*"; exit 1; }

# The keys come from a fifo: the menu's answer half a second after it asks (the tick timer runs
# from before the video set-up, so a show whose ticks were not set back to 0 would begin some 35
# ticks in), then P after about a second of show and P again two seconds later.
mkfifo keys
started=$(date +%s.%N)
"$sunrise" --raw-console --access lfb --nosound --data "$data" --ticks 490 --scene-log log.csv \
    <keys >console.txt 2>stderr.txt &
sunrise_pid=$!
# A program that ended early makes the key writes below fail, not the script.
trap '' PIPE
exec 3>keys
for _ in $(seq 200); do grep -q "Select mode: " console.txt && break; sleep 0.05; done
sleep 0.5
printf 4 >&3
for _ in $(seq 200); do grep -q "Using mode" console.txt && break; sleep 0.05; done
sleep 1
printf p >&3
sleep 2
printf p >&3
code=0
wait "$sunrise_pid" || code=$?
sunrise_pid=
took=$(echo "$(date +%s.%N) - $started" | bc)
exec 3>&-
[ "$code" -eq 0 ] || fail "exit code $code: $(cat stderr.txt)"

# frame,tick,scene,sync_count,sync_tick,order,row: the first frame is drawn at tick 0 (a busy
# machine may let one tick pass between the start-up's end and the frame's first look).
first_tick=$(sed -n 2p log.csv | cut -d, -f2)
[ "$first_tick" -le 1 ] || fail "the first frame was drawn at tick $first_tick"

# The song's time as heard (rows of 0.2 s, 16 to an order) against the ticks' (70.002 a
# second), at every frame: within half a second, the pause notwithstanding (a clock that kept its
# old start over a pause would jump ahead, and the song with it, the ticks not).
awk -F, 'NR > 1 {
    song = ($6 * 16 + $7) * 0.2; ticks = $2 * 17045 / 1193182;
    d = ticks - song; if (d < 0) d = -d; if (d > worst) { worst = d; at = $2 }
} END {
    if (worst > 0.5) { printf "song and ticks %.2f s apart at tick %d\n", worst, at; exit 1 }
}' log.csv || fail "out of step"
# And the pause did happen: the run took the show's 7 seconds, the menu's half and the pause's 2.
[ "$(echo "$took > 9" | bc)" = 1 ] || fail "no pause: the run took $took s"
echo "passed"
