#!/usr/bin/env bash
# Checks (or rewrites) the SHA-256 digests of every buffer the start-up prepares.
#
#   scripts/asset-hashes.sh check  [PROGRAM [DATA]]   compare with tests/golden/*.sha256
#   scripts/asset-hashes.sh update [PROGRAM [DATA]]   rewrite tests/golden/pictures.sha256
#   scripts/asset-hashes.sh update-procedural ...     also rewrite tests/golden/procedural.sha256
#
# pictures.sha256 covers what depends on the data files (the pictures and the font): run
# `update` after changing them on purpose. procedural.sha256 covers the tables, maps and
# generated textures, which no data file changes; they must never change, so rewriting them
# takes the separate verb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
verb=${1:-check}
program=${2:-$top/build/sunrise}
data=${3:-$top/build/data}
golden=$top/tests/golden
procedural_names="sine_table_8 sine_table_16 gen_texture_0 gen_texture_1 gen_texture_2
  gen_texture_3 gen_texture_4 gen_texture_5 gen_texture_6 gen_texture_7 gen_texture_8 height_map
  plane_table small_polar_map lens_map distance_map work_screen_2"

dump=$(mktemp -d)
trap 'rm -rf "$dump"' EXIT
"$program" --headless --raw-console --data "$data" --dump-assets "$dump" </dev/null >/dev/null

(cd "$dump" && sha256sum -- *.bin) | sort -k2 >"$dump/all.sha256"
grep_names() { for n in $procedural_names; do echo " $n.bin"; done; }
grep -F -f <(grep_names) "$dump/all.sha256" >"$dump/procedural.sha256"
grep -v -F -f <(grep_names) "$dump/all.sha256" >"$dump/pictures.sha256"

case "$verb" in
check)
    status=0
    for part in procedural pictures; do
        if ! diff -u "$golden/$part.sha256" "$dump/$part.sha256"; then
            echo "asset digests ($part) differ from tests/golden/$part.sha256" >&2
            status=1
        fi
    done
    exit $status
    ;;
update | update-procedural)
    cp "$dump/pictures.sha256" "$golden/pictures.sha256"
    [ "$verb" = update-procedural ] && cp "$dump/procedural.sha256" "$golden/procedural.sha256"
    echo "rewrote tests/golden digests ($verb)"
    ;;
*)
    echo "usage: $0 check|update|update-procedural [PROGRAM [DATA]]" >&2
    exit 2
    ;;
esac
