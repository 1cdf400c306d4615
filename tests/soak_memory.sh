#!/bin/sh
# A long headless run whose resident memory must stay flat: sampled from /proc while it runs, it
# may not grow by more than LIMIT_KB from a quarter of the run to its end.
# Usage: soak_memory.sh PROGRAM DATA_DIR TICKS [LIMIT_KB]
set -eu
program=$1
data=$2
ticks=$3
limit=${4:-1024}
samples=$(mktemp)
trap 'rm -f "$samples"' EXIT

"$program" --headless --auto --ticks "$ticks" --data "$data" </dev/null >/dev/null &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
    awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null >>"$samples" || true
    sleep 0.2
done
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL the run of $ticks ticks ended with exit code $status"
    exit 1
fi
awk -v limit="$limit" -v ticks="$ticks" '
    NF { rss[n++] = $1 }
    END {
        if (n < 8) { print "FAIL only " n " samples: too short a run to judge"; exit 1 }
        start = rss[int(n / 4)]
        end = 0
        for (i = int(3 * n / 4); i < n; ++i) if (rss[i] > end) end = rss[i]
        printf "%d ticks, %d samples: %d KB resident at a quarter of the run, %d KB at most in its last quarter\n", ticks, n, start, end
        if (end - start > limit) { print "FAIL resident memory grew by " end - start " KB (at most " limit ")"; exit 1 }
        print "ok   flat within " limit " KB"
    }' "$samples"
