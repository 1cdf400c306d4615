#!/bin/sh
# make test's summary (scripts/test-all.sh) read from results of every kind, with a stand-in for
# make: a part with a failure and skips of each kind, a part whose build failed, a part of Node's
# TAP. The summary names each, the total adds them up and the exit code fails.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
rm -rf "$work"
mkdir -p "$work/repo/scripts"
cp "$top/scripts/test-all.sh" "$work/repo/scripts/"
cd "$work"

cat >release.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4" failures="1" disabled="0" skipped="2">
	<testcase name="Capture.Mp4" classname="Capture.Mp4" time="0.1" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[ RUN      ] Capture.Mp4
/src/tests/app/capture_test.cpp:37: Skipped
ffmpeg &amp; ffprobe are not &lt;installed&gt;

[  SKIPPED ] Capture.Mp4 (0 ms)
</system-out>
	</testcase>
	<testcase name="window_32bit" classname="window_32bit" time="0.1" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>skipped: Xvfb is not installed
</system-out>
	</testcase>
	<testcase name="include_floors" classname="include_floors" time="0.1" status="run">
		<system-out>ok
</system-out>
	</testcase>
	<testcase name="soak_flat_memory" classname="soak_flat_memory" time="0.1" status="fail">
		<failure message=""/>
		<system-out>FAIL resident memory grew
</system-out>
	</testcase>
</testsuite>
XML
cat >web.tap <<'TAP'
TAP version 13
# Subtest: the show in the web page
    # Subtest: draws every frame
    ok 1 - draws every frame # SKIP Chromium cannot start here (no display)
    # Subtest: answers the menu
    not ok 2 - answers the menu
      ---
      duration_ms: 3
      ...
    1..2
not ok 1 - the show in the web page
1..1
# tests 2
# pass 0
# fail 1
# cancelled 0
# skipped 1
TAP
cat >make <<SH
#!/bin/sh
target=\$2
shift 2
for a in "\$@"; do case \$a in RESULTS=*) results=\${a#RESULTS=} ;; esac; done
mkdir -p "\$(dirname "\$results")"
case \$target in
    test-release) cp "$work/release.xml" "\$results"; exit 8 ;;
    test-sanitize) echo "a compiler error"; exit 2 ;;
    test-web) cp "$work/web.tap" "\$results"; exit 1 ;;
esac
SH
chmod +x make

code=0
(cd repo && MAKE="$work/make" BUILD=build scripts/test-all.sh </dev/null >../out.txt 2>&1) || code=$?
sed -n '/^==== summary$/,$p' out.txt >summary.txt
cat >expected.txt <<'TXT'
==== summary
release   1 passed, 1 failed, 2 skipped
  failed   soak_flat_memory
  skipped  Capture.Mp4: ffmpeg & ffprobe are not <installed>
  skipped  window_32bit: Xvfb is not installed
sanitize  did not run: make test-sanitize ended with exit code 2 before its tests ran
web       0 passed, 1 failed, 1 skipped
  failed   answers the menu
  skipped  draws every frame: Chromium cannot start here (no display)
total: 1 passed, 3 failed, 3 skipped
TXT
diff -u expected.txt summary.txt || { echo "FAIL the summary differs"; exit 1; }
[ "$code" -eq 1 ] || { echo "FAIL exit code $code, not 1"; exit 1; }
grep -q '^a compiler error$' out.txt || { echo "FAIL the failed build's output is not shown"; exit 1; }
echo "ok   the summary names every failure and skip; the exit code fails"
