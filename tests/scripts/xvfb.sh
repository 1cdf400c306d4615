# Sourced by the window tests: start_xvfb starts an X server of 1280 x 1024 on a free display,
# sets xvfb_pid and DISPLAY, and exits 77 (skipped) when none starts. Run from the work folder.
start_xvfb() {
    exec 3>display.txt
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >xvfb.log 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 50); do [ -s display.txt ] && break; sleep 0.1; done
    [ -s display.txt ] || { echo "skipped: Xvfb did not start"; cat xvfb.log; exit 77; }
    export DISPLAY=":$(head -1 display.txt)"
}
