#!/bin/sh
# Level checks of the soundtrack as the headless show plays it, up to the start of the last scene:
# no clipping, a normal music level, no DC, no silent second, energy in bass, middle and highs.
set -eu
command -v sox >/dev/null || { echo "skipped: sox is not installed"; exit 77; }
program=$1
wav=$2
ticks=$3
"$program" --headless --auto --ticks "$ticks" --wav "$wav" </dev/null >/dev/null

# The "Overall" column of one line of `sox ... stats`: measure LINE [EFFECT...] [-- STATS OPTION...]
measure() {
    line=$1
    shift
    effects=""
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do effects="$effects $1"; shift; done
    [ $# -gt 0 ] && shift
    # shellcheck disable=SC2086
    sox "$wav" -n $effects stats "$@" 2>&1 |
        awk -v k="$line" 'index($0, k) == 1 { print $(split(k, w, " ") + 1) }'
}
fail=0
check() {  # name value low high
    if awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v >= lo && v <= hi) }'; then
        echo "ok   $1 = $2 (wanted $3 .. $4)"
    else
        echo "FAIL $1 = $2 (wanted $3 .. $4)"
        fail=1
    fi
}
check "peak dBFS" "$(measure 'Pk lev dB')" -90 -1
check "RMS dBFS" "$(measure 'RMS lev dB')" -20 -12
check "DC offset" "$(measure 'DC offset')" -0.002 0.002
# sox's silence effect cuts every stretch of a second or more below -50 dBFS: nothing may go.
sox "$wav" "$wav.cut.wav" silence 0 -1 1.0 -50d
check "seconds in silent stretches" \
    "$(awk -v a="$(sox --i -D "$wav")" -v b="$(sox --i -D "$wav.cut.wav")" 'BEGIN { print a - b }')" 0 0.01
rm -f "$wav.cut.wav"
check "bass below 250 Hz, RMS dBFS" "$(measure 'RMS lev dB' remix - sinc -250)" -32 0
check "middle 250 Hz to 4 kHz, RMS dBFS" "$(measure 'RMS lev dB' remix - sinc 250-4000)" -32 0
check "highs above 4 kHz, RMS dBFS" "$(measure 'RMS lev dB' remix - sinc 4000)" -48 0
rm -f "$wav"
exit $fail
