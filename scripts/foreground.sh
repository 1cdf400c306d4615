#!/usr/bin/env bash
# Runs a command as the terminal's foreground job of its own, so that Ctrl-C reaches the command
# alone and make, which ran this script, ends with the command's exit status instead of dying of
# the interrupt (make run: the show ends on Ctrl-C like Esc, with exit code 0).
#   scripts/foreground.sh COMMAND [ARGS...]
# Without a terminal there are no keys to send a signal: the command simply runs.
if ! { : </dev/tty; } 2>/dev/null; then
    exec "$@"
fi
set -m
"$@"
code=$?
# Ctrl-Z stopped the command alone: stop make and this script with it, so that the shell gets its
# terminal back, and carry on with the command once the shell's fg continues us.
while [ -n "$(jobs -ps)" ]; do
    kill -STOP 0
    fg >/dev/null
    code=$?
done
exit $code
