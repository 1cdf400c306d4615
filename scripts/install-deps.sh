#!/usr/bin/env bash
# Installs the Debian packages a part of the work needs; skips what is already there.
#   scripts/install-deps.sh [run] [test] [web] [deb]
# run (always): build the program and its data tools, play the show (make run, make install);
# test: the tests and benchmarks (make test, make bench); web: the browser build and its tests
# (make web, make test-web); deb: the Debian package (make deb).
set -euo pipefail
run=(cmake make g++ pkg-config libsdl2-dev libasound2-dev libxmp-dev libpng-dev libx11-dev
     libcairo2-dev)
test=(libgtest-dev libbenchmark-dev libssl-dev xvfb xauth x11-utils ffmpeg sox clang
      libclang-rt-14-dev imagemagick xdotool openbox dpkg-dev lintian desktop-file-utils man-db
      appstream)
web=(ffmpeg emscripten nodejs chromium)
deb=(dpkg-dev lintian)

packages=("${run[@]}")
for group in "$@"; do
    case $group in
        run) ;;
        test) packages+=("${test[@]}") ;;
        web) packages+=("${web[@]}") ;;
        deb) packages+=("${deb[@]}") ;;
        *) echo "install-deps.sh: no group '$group' (run, test, web, deb)" >&2; exit 2 ;;
    esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
