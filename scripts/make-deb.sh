#!/usr/bin/env bash
# Builds the Debian package sunrise_VERSION_ARCH.deb from a build tree whose target install_files
# is built (make deb builds it first), without root: the files are installed with prefix /usr into
# a staging folder, owned by root in the package (dpkg-deb --root-owner-group).
#   scripts/make-deb.sh BUILD_DIR OUT_DIR      prints the package's path
# MAINTAINER="Name <address>" names the maintainer; its run-time dependencies come from
# dpkg-shlibdeps (dpkg-dev).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
out=$(realpath -m "$2")
maintainer=${MAINTAINER:-Sunrise developers <sunrise@example.org>}

for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "make-deb.sh: $tool is not installed (Debian package dpkg-dev)" >&2; exit 1; }
done
version=$("$build/sunrise" --version | awk '{ print $2 }')
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
umask 022

DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >/dev/null
# Debian keeps the programs of its games section in /usr/games; the data stays in
# /usr/share/sunrise, which the program finds beside its folder all the same.
mkdir -p "$stage/usr/games"
mv "$stage/usr/bin/sunrise" "$stage/usr/games/sunrise"
rmdir "$stage/usr/bin"
# /usr/games is on a user's PATH but not on every session's: the desktop entry names it whole.
sed -i 's|^Exec=sunrise |Exec=/usr/games/sunrise |' "$stage/usr/share/applications/sunrise.desktop"
doc=$stage/usr/share/doc/sunrise
# Debian keeps manual pages and changelogs compressed, without time stamps.
gzip -9n "$stage/usr/share/man/man6/sunrise.6"
cp "$top/packaging/copyright" "$doc/copyright"
# The date of the last commit, so that the same sources give the same package.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)}
cat >"$work/changelog" <<EOF
sunrise ($version) unstable; urgency=medium

  * Release $version: the program and its data, the manual page, the desktop
    entry and its icon.

 -- $maintainer  $(date -u -R -d "@$epoch")
EOF
gzip -9n -c "$work/changelog" >"$doc/changelog.gz"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/games/sunrise"

# The libraries the program links, as package dependencies (dpkg-shlibdeps reads debian/control).
mkdir -p "$work/shlibs/debian"
printf 'Source: sunrise\n\nPackage: sunrise\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "-e$stage/usr/games/sunrise" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<EOF
Package: sunrise
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Suggests: ffmpeg
Section: games
Priority: optional
Description: real-time, software-rendered audiovisual demo
 Twenty animated scenes drawn into a 320 x 200 true-colour picture, joined by
 fades, dissolves and wipes, timed by a 70 Hz tick and by the sync commands of
 their soundtrack, a tracker module played through libxmp. The picture is shown
 in a window; a headless mode plays the show on virtual time, the same on every
 machine, and can record it into a video through ffmpeg.
 .
 Every data file (pictures, font and module) is made by the project's own tools.
EOF
chmod 0644 "$stage/DEBIAN/control"
find "$stage" -exec touch -h -d "@$epoch" {} +
mkdir -p "$out"
deb=$out/sunrise_${version}_${arch}.deb
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
