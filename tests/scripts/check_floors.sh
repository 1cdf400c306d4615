#!/bin/sh
# Every #include "FOLDER/..." in src/ names the folder's own floor or one it stands on, directly
# or through others; the host's machine/, native/ and web/ keep apart; and only src/host/
# includes the headers of SDL, the other libraries it wraps, or the operating system.
# Usage: check_floors.sh SOURCE_DIR FLOOR[:BELOW,BELOW...]... (from the ground up, as
# cmake/floors.cmake lists them); prints each offending line, exits 1 if there is one.
[ $# -ge 2 ] || { echo "usage: check_floors.sh SOURCE_DIR FLOOR[:BELOW,...]..." >&2; exit 2; }
cd "$1" || exit 2
shift
# reach_F: F and every floor below it that F stands on.
floors=""
for declared in "$@"; do
    floor=${declared%%:*}
    reach=$floor
    if [ "$declared" != "$floor" ]; then
        for ground in $(echo "${declared#*:}" | tr ',' ' '); do
            eval "below=\${reach_$ground-}"
            if [ -z "$below" ]; then
                echo "$floor stands on $ground, which is no floor below it" >&2
                exit 2
            fi
            reach="$reach $below"
        done
    fi
    eval "reach_$floor=\"$reach\""
    floors="$floors $floor"
done
reaches() {  # FLOOR TARGET
    eval "set -- \$2 \$reach_$1"
    target=$1
    shift
    for f in "$@"; do [ "$f" = "$target" ] && return 0; done
    return 1
}
out=$(mktemp)
status=0
for dir in src/*/; do
    floor=$(basename "$dir")
    case " $floors " in
        *" $floor "*) ;;
        *)
            echo "src/$floor: a folder that stands on no floor" >>"$out"
            continue
            ;;
    esac
    for file in $(find "$dir" -type f -name "*.[ch]*"); do
        grep -n '^#include "[a-z_]*/' "$file" | while IFS= read -r line; do
            target=$(echo "$line" | sed 's|.*#include "\([a-z_]*\)/.*|\1|')
            reaches "$floor" "$target" || echo "$file:$line: $floor may not include $target"
        done
    done >>"$out"
done
# The host is its machine, shared by the native and the web back ends, and the two back ends: the
# machine includes neither back end, and neither back end includes the other.
{
    find src/host -maxdepth 1 -type f | sed 's|$|: the host keeps its files in machine/, native/ or web/|'
    grep -rn '^#include "host/\(native\|web\)/' src/host/machine |
        sed 's|$|: the machine serves both back ends|'
    grep -rn '^#include "host/web/' src/host/native | sed 's|$|: the native back end is not the web one|'
    grep -rn '^#include "host/native/' src/host/web | sed 's|$|: the web back end is not the native one|'
} >>"$out"
os='#include <(SDL|X11/|xmp\.h|alsa/|png\.h|unistd\.h|termios\.h|poll\.h|signal\.h|fcntl\.h|spawn\.h|sys/|pthread\.h|dlfcn\.h|emscripten)'
grep -rnE "$os" src | grep -v '^src/host/' | sed 's/$/: only the host reaches the machine/' >>"$out"
if [ -s "$out" ]; then
    cat "$out"
    status=1
fi
rm -f "$out"
exit $status
