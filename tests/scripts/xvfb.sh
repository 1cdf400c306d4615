# Sourced by the window tests. need_tools exits 77 (skipped) when a tool is not installed;
# stop_on_exit stops what the test started (sunrise_pid, wm_pid, xvfb_pid) however it ends;
# start_xvfb starts an X server of 1280 x 1024 on a free display, sets xvfb_pid and DISPLAY, and
# exits 77 when none starts. Run from the work folder.
need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

sunrise_pid='' wm_pid='' xvfb_pid=''
stop_on_exit() {
    trap 'for pid in "$sunrise_pid" "$wm_pid" "$xvfb_pid"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done; wait 2>/dev/null' EXIT
}

# Whether the X server at display $1 answers within 5 s (xprop, where it is installed).
answers() {
    command -v xprop >/dev/null || return 0
    for _ in $(seq 50); do
        DISPLAY=$1 xprop -root >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

start_xvfb() {
    # The display a server names is taken only once it answers there: a start whose display
    # cannot be opened (it once failed a window manager under a busy suite) is thrown away and
    # another made, a few times over.
    for _ in 1 2 3; do
        rm -f display.txt
        exec 3>display.txt
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >xvfb.log 2>&1 &
        xvfb_pid=$!
        exec 3>&-
        for _ in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done
        if [ -s display.txt ] && answers ":$(head -1 display.txt)"; then
            export DISPLAY=":$(head -1 display.txt)"
            break
        fi
        cat xvfb.log
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=''
    done
    [ -n "$xvfb_pid" ] || { echo "skipped: Xvfb did not start"; exit 77; }
    # Under the sanitizers: the X, GL and D-Bus libraries behind the window keep a few
    # allocations to the end of the process; leaks of the program's own memory are checked by
    # the headless tests.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}
