#!/bin/sh
# make run's way of starting the program, on a terminal of its own (script(1) gives it one):
# Ctrl-C reaches the program alone, so make ends with the program's exit status, and the program's
# failures still fail make.
#   foreground_test.sh SOURCE_DIR WORK_DIR
command -v script >/dev/null || { echo "SKIPPED: no script(1)"; exit 77; }
source_dir=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail() { echo "FAILED: $*"; exit 1; }

# A program that, like the show, ends with exit code 0 on Ctrl-C; it says when it is ready.
cat >program.sh <<'PROGRAM'
trap 'exit 0' INT
touch ready
while :; do sleep 0.1; done
PROGRAM
printf 'run:\n\t@%s/scripts/foreground.sh sh program.sh\nfail:\n\t@%s/scripts/foreground.sh sh -c "exit 3"\n' \
    "$source_dir" "$source_dir" >Makefile

# Ctrl-C typed on the terminal once the program runs; the line after make reports make's status.
(i=0; until [ -e ready ] || [ $i -ge 200 ]; do sleep 0.05; i=$((i + 1)); done; printf '\003'; sleep 1) |
    script -qec 'make run; echo "make ended: $?"' /dev/null >transcript.txt 2>&1
grep -q 'make ended: 0' transcript.txt || fail "Ctrl-C during make run: $(cat transcript.txt)"
grep -q 'Interrupt' transcript.txt && fail "make reported the interrupt: $(cat transcript.txt)"

# Without a terminal the program just runs; its failure is make's.
make fail </dev/null >fail.txt 2>&1 && fail "make fail succeeded"
grep -q 'Error 3' fail.txt || fail "the program's exit code is not reported: $(cat fail.txt)"
echo "passed"
