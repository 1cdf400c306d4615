#!/bin/sh
# The include check on a copy of src/ with the floors as cmake/floors.cmake declares them: the
# tree as it is passes, and each include planted below breaks a rule and fails the check with
# its line.
# Usage: check_floors_test.sh SOURCE_DIR WORK_DIR FLOOR[:BELOW,...]...
set -eu
top=$1
work=$2
shift 2
floors="$*"
check="$top/tests/scripts/check_floors.sh"
rm -rf "$work"
mkdir -p "$work"
cp -R "$top/src" "$work/src"
failed=0

# shellcheck disable=SC2086 # the floors are words without blanks
if ! out=$(sh "$check" "$work" $floors); then
    echo "FAIL the tree as it is: $out"
    failed=1
fi

# FILE LINE EXPECTED: FILE with LINE added fails the check, saying EXPECTED.
plant() {
    cp "$work/$1" "$work/kept"
    echo "$2" >>"$work/$1"
    # shellcheck disable=SC2086
    if out=$(sh "$check" "$work" $floors); then
        echo "FAIL $1 with $2 passed the check"
        failed=1
    elif ! echo "$out" | grep -qF "$3"; then
        echo "FAIL $1 with $2: '$out' does not say '$3'"
        failed=1
    fi
    mv "$work/kept" "$work/$1"
}

host=$(cd "$work" && find src/host/machine -name '*.h' | sort | head -n 1)
plant "$host" '#include "show/scenes.h"' "host may not include show"
plant "$host" '#include "core/demo.h"' "host may not include core"
plant "$host" '#include "video/video.h"' "host may not include video"
plant "$host" '#include "fx/blur.h"' "host may not include fx"
plant src/video/video.h '#include "host/machine/pc.h"' "video may not include host"
plant src/platform/platform.h '#include "gfx/types.h"' "platform may not include gfx"
plant src/show/scene.h '#include <unistd.h>' "only the host reaches the machine"
plant src/core/demo.h '#include <SDL.h>' "only the host reaches the machine"
plant "$host" '#include "host/native/window.h"' "the machine serves both back ends"
plant "$host" '#include "host/web/web_host.h"' "the machine serves both back ends"
plant src/host/web/web_host.h '#include "host/native/host.h"' "the web back end is not the native one"
plant src/host/native/host.h '#include "host/web/web_host.h"' "the native back end is not the web one"
plant src/record/capture.h '#include "app/options.h"' "record may not include app"
echo '#include "platform/platform.h"' >"$work/src/host/loose.h"
plant src/base/simd.h '' "src/host/loose.h: the host keeps its files in machine/, native/ or web/"
rm "$work/src/host/loose.h"
mkdir "$work/src/extra"
echo '#include "base/simd.h"' >"$work/src/extra/a.h"
plant src/base/simd.h '' "src/extra: a folder that stands on no floor"
rm -r "$work/src/extra"

[ $failed -eq 0 ] && echo ok
exit $failed
