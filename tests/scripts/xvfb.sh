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

start_xvfb() {
    exec 3>display.txt
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >xvfb.log 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done
    [ -s display.txt ] || { echo "skipped: Xvfb did not start"; cat xvfb.log; exit 77; }
    export DISPLAY=":$(head -1 display.txt)"
    # Under the sanitizers: the X, GL and D-Bus libraries behind the window keep a few
    # allocations to the end of the process; leaks of the program's own memory are checked by
    # the headless tests.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}
