#!/usr/bin/env bash
# make test: the release tests, the same under the sanitizers, and the web page, each part run
# even when one before it failed, then one summary: passed, failed and skipped per part, each
# skip with its reason. The exit code is 1 when any part failed or could not run.
#   scripts/test-all.sh            (MAKE, BUILD, WEB_BUILD and JOBS as make passes them)
set -uo pipefail
cd "$(dirname "$0")/.."
make=${MAKE:-make}
build=$(realpath -m "${BUILD:-build}")
web_build=$(realpath -m "${WEB_BUILD:-build-web}")
sanitize_build=$(realpath -m build-sanitize)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

# What a ctest JUnit file holds: "counts PASSED FAILED SKIPPED", then a "failed NAME" line for
# each failure and a "skipped NAME: REASON" line for each skip. The reason is what the test said:
# the line after GoogleTest's "Skipped", or the text after a "skipped:" of a script's own.
junit_summary() {
    awk '
        function attr(line, key,   s) {
            if (!match(line, key "=\"[^\"]*\"")) return ""
            s = substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
            return s
        }
        function decode(s) {
            gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
            gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
            return s
        }
        /<testcase name="/ {
            name = decode(attr($0, "name")); status = attr($0, "status")
            reason = ""; message = ""; after_skipped = 0; in_case = 1
            next
        }
        in_case && /<skipped message="/ { message = decode(attr($0, "message")); next }
        in_case && status == "notrun" && reason == "" {
            line = decode($0); sub(/.*<system-out>/, "", line); sub(/<\/system-out>.*/, "", line)
            if (after_skipped && line !~ /^[[:space:]]*$/) reason = line
            else if (line ~ /: Skipped$/) after_skipped = 1
            else if (match(tolower(line), /skipped:? /) && line !~ /^\[  SKIPPED \]/)
                reason = substr(line, RSTART + RLENGTH)
        }
        /<\/testcase>/ && in_case {
            in_case = 0
            if (status == "run") ++passed
            else if (status == "notrun" && message != "") {
                ++skipped
                skips[skipped] = name ": " (reason != "" ? reason : "no reason given (" message ")")
            } else { ++failed; fails[failed] = name }
        }
        END {
            printf "counts %d %d %d\n", passed, failed, skipped
            for (i = 1; i <= failed; ++i) print "failed " fails[i]
            for (i = 1; i <= skipped; ++i) print "skipped " skips[i]
        }' "$1"
}

# The same from Node's TAP: the closing counts, the failed tests (not the suites around them)
# and each skip with the reason the test gave.
tap_summary() {
    awk '
        function count(key) { return $0 ~ "^# " key " [0-9]+$" ? $3 : -1 }
        /^# pass [0-9]+$/ { passed = $3 }
        /^# fail [0-9]+$/ { failed += $3 }
        /^# cancelled [0-9]+$/ { failed += $3 }
        /^# skipped [0-9]+$/ { skipped = $3 }
        /^[[:space:]]*1\.\.[0-9]+$/ { suite_next = 1; next }
        /^[[:space:]]*(not )?ok [0-9]+ - / {
            line = $0; sub(/^[[:space:]]*/, "", line)
            is_suite = suite_next; suite_next = 0
            text = line; sub(/^(not )?ok [0-9]+ - /, "", text)
            if (match(text, / # SKIP/)) {
                reason = substr(text, RSTART + 7); sub(/^ /, "", reason)
                skips[++n_skips] = substr(text, 1, RSTART - 1) ": " (reason != "" ? reason : "no reason given")
            } else if (line ~ /^not ok/ && !is_suite) fails[++n_fails] = text
            next
        }
        /^[[:space:]]*#/ { next }
        { suite_next = 0 }
        END {
            printf "counts %d %d %d\n", passed, failed, skipped
            for (i = 1; i <= n_fails; ++i) print "failed " fails[i]
            for (i = 1; i <= n_skips; ++i) print "skipped " skips[i]
        }' "$1"
}

# part NAME RESULTS_FILE KIND MAKE_TARGET [MAKE ARGS...]: runs the part, then notes its summary.
failed_parts=0
part() {
    local name=$1 results=$2 kind=$3 target=$4
    shift 4
    rm -f "$results"
    echo
    echo "==== $name: make $target"
    "$make" --no-print-directory "$target" "$@"
    local code=$?
    if [ ! -s "$results" ]; then
        echo "$name did-not-run make $target ended with exit code $code before its tests ran" >>"$summary"
        failed_parts=$((failed_parts + 1))
        return
    fi
    local lines
    if [ "$kind" = junit ]; then lines=$(junit_summary "$results"); else lines=$(tap_summary "$results"); fi
    printf '%s\n' "$lines" | sed "s/^/$name /" >>"$summary"
    local failures
    failures=$(printf '%s\n' "$lines" | awk '$1 == "counts" { print $3 }')
    # A runner that failed with no failed test among its results (a crash, a timeout of the
    # whole run) still fails the part.
    if [ "$code" -ne 0 ] || [ "${failures:-0}" -ne 0 ]; then
        failed_parts=$((failed_parts + 1))
        [ "${failures:-0}" -eq 0 ] &&
            echo "$name failed make $target ended with exit code $code" >>"$summary"
    fi
}

part release "$build/test-results.xml" junit test-release RESULTS="$build/test-results.xml"
part sanitize "$sanitize_build/test-results.xml" junit test-sanitize \
    RESULTS="$sanitize_build/test-results.xml"
part web "$web_build/test-results.tap" tap test-web RESULTS="$web_build/test-results.tap"

echo
echo "==== summary"
awk '
    $2 == "counts" {
        printf "%-9s %d passed, %d failed, %d skipped\n", $1, $3, $4, $5
        passed += $3; failed += $4; skipped += $5
        next
    }
    $2 == "did-not-run" {
        part = $1; $1 = ""; $2 = ""; sub(/^  /, "")
        printf "%-9s did not run: %s\n", part, $0
        ++failed
        next
    }
    { kind = $2; $1 = ""; $2 = ""; sub(/^  /, ""); printf "  %-8s %s\n", kind, $0 }
    END { printf "total: %d passed, %d failed, %d skipped\n", passed, failed, skipped }
' "$summary"
[ "$failed_parts" -eq 0 ]
