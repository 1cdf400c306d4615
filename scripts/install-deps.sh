#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need; skips what is already there.
set -euo pipefail
packages=(cmake make g++ pkg-config libsdl2-dev libasound2-dev libxmp-dev libpng-dev libgtest-dev libbenchmark-dev
          libcairo2-dev xvfb xauth x11-utils ffmpeg sox clang libclang-rt-14-dev libssl-dev
          imagemagick xdotool libx11-dev openbox emscripten nodejs chromium)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
