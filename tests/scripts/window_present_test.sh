#!/usr/bin/env bash
# The show in a real window under Xvfb, read from its present log beside its scene log: every
# frame the show presents is shown once, in order, with the tick it was drawn for, one a refresh
# of the presenter's own (Xvfb names no refresh rate, so the card's 70 Hz); with --vsync off no
# refresh is named; a log that cannot be written ends the run before the show.
# Exit 77: no X server here.
#   window_present_test.sh SUNRISE WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
sunrise=$1 work=$2
. "$here/xvfb.sh"
need_tools Xvfb
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
stop_on_exit
start_xvfb

fail() { echo "FAILED: $*"; exit 1; }

# Three seconds of the show; the logs in folder NAME.
show() {
    local name=$1
    shift
    mkdir -p "$name"
    "$sunrise" --auto --nosound --ticks 210 --scene-log "$name/scenes.csv" \
        --present-log "$name/shown.csv" "$@" </dev/null >"$name/console.txt" 2>"$name/stderr.txt" ||
        fail "$name: exit code $?: $(cat "$name/stderr.txt")"
    [ "$(head -1 "$name/shown.csv")" = "time_us,refresh,frame,tick" ] || fail "$name: no header"
    ! ls -a "$name" | grep -q '\.part-' || fail "$name: a temporary file was left"
}

# Each shown frame with the tick the scene log gives it; frames in order, never one twice, the
# times rising; all but a few of the frames presented are shown (a loaded machine may leave
# out one whose turn came and went).
check_frames() {
    local name=$1
    awk -F, 'NR == FNR { if (FNR > 1) tick[$1] = $2; drawn = FNR - 1; next }
        FNR == 1 { next }
        $3 == "" || $4 == "" { print "line " FNR ": no frame or tick: " $0; bad = 1; exit }
        tick[$3] != $4 { print "frame " $3 " shown with tick " $4 ", drawn for " tick[$3]; bad = 1 }
        FNR > 2 && ($3 <= frame || $1 < time) { print "line " FNR " goes back: " $0; bad = 1 }
        { frame = $3; time = $1; shown++ }
        END { if (bad) exit 1; if (shown * 100 < drawn * 95) { print shown " of " drawn " frames shown"; exit 1 } }' \
        "$name/scenes.csv" "$name/shown.csv" || fail "$name: the frames shown are not the show's"
}

show paced
check_frames paced
# One refresh of the presenter's a picture: the refresh numbers rise by one with the ticks.
awk -F, 'NR > 2 { n++; if ($2 - refresh == 1 && $4 - tick == 1) even++ }
    NR > 1 { refresh = $2; tick = $4 }
    END { if (even * 100 < n * 95) { print even " of " n " refreshes one tick on"; exit 1 } }' \
    paced/shown.csv || fail "paced: the pictures do not keep to one a refresh"

show unpaced --vsync off
check_frames unpaced
awk -F, 'NR > 1 && $2 != "" { print "a refresh named: " $0; exit 1 }' unpaced/shown.csv ||
    fail "unpaced: --vsync off names refreshes"

"$sunrise" --auto --nosound --ticks 70 --present-log no/such/folder/shown.csv </dev/null \
    >missing.txt 2>&1 && fail "a log in a folder that is not there: exit code 0"
grep -q "^sunrise: cannot write no/such/folder/shown.csv: no such file or directory" missing.txt ||
    fail "no line for the log that cannot be written: $(cat missing.txt)"
grep -q "FPS" missing.txt && fail "the show ran although its log cannot be written"
echo "present logs match the scene logs"
