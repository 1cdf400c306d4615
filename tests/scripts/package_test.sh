#!/bin/sh
# The Debian package as a person gets it: built from this build tree by scripts/make-deb.sh, no
# lintian errors, a valid desktop entry, AppStream metadata and manual page, then unpacked into a
# throwaway root and played from there, from an empty folder, on the data it installed.
# Usage: package_test.sh BUILD_DIR WORK_DIR. Exit 77: a tool it needs is not installed.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1") work=$(realpath -m "$2")
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fail() { echo "FAIL $*"; exit 1; }
rm -rf "$work"
mkdir -p "$work"
cd "$work"

deb=$("$top/scripts/make-deb.sh" "$build" "$work")
echo "built $deb"
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

dpkg-deb -x "$deb" root
program=root/usr/games/sunrise
[ -x "$program" ] || fail "no program at /usr/games/sunrise"
desktop-file-validate root/usr/share/applications/sunrise.desktop || fail "the desktop entry"
appstreamcli validate --no-net root/usr/share/metainfo/*.metainfo.xml || fail "the AppStream metadata"
for size in 48 64 128 256; do
    [ -s "root/usr/share/icons/hicolor/${size}x$size/apps/sunrise.png" ] || fail "no $size icon"
done

# The manual page reads without warnings and lists every option --help lists.
page=root/usr/share/man/man6/sunrise.6.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >man.txt 2>man-warnings.txt
[ ! -s man-warnings.txt ] || fail "the manual page: $(cat man-warnings.txt)"
"$program" --help | awk '/^  -/ { print $1 }' >options.txt
[ -s options.txt ] || fail "--help lists no options"
while read -r option; do
    grep -q -- "^       $option\( \|$\)" man.txt || fail "the manual page lacks $option"
done <options.txt

# From an empty folder with nothing set: the data must come from the package's share folder.
mkdir empty
(cd empty && env -u SUNRISE_DATA timeout 30 "../$program" --headless --auto --ticks 140 \
    </dev/null >../run.txt 2>../run-errors.txt) || fail "the unpacked program: $(cat run-errors.txt)"
grep -q 'FPS: 70' run.txt || fail "no frame-rate line: $(cat run.txt)"
[ -z "$(ls -A empty)" ] || fail "the run left files in its folder"
echo "ok   $(basename "$deb"): lintian clean, installed files valid, plays from an unpacked root"
