#!/bin/sh
# Every #include "FOLDER/..." in src/ names a folder on the same floor or a lower one, and only
# src/host/ includes the headers of SDL, the other libraries it wraps, or the operating system.
# Usage: check_floors.sh SOURCE_DIR FLOOR... (the floors from the ground up, as cmake/floors.cmake
# lists them); prints each offending line, exits 1 if there is one.
[ $# -ge 2 ] || { echo "usage: check_floors.sh SOURCE_DIR FLOOR..." >&2; exit 2; }
cd "$1" || exit 2
shift
floors="$*"
status=0
rank() {
    i=0
    for f in $floors; do
        [ "$f" = "$1" ] && { echo $i; return; }
        i=$((i + 1))
    done
    echo -1
}
for dir in src/*/; do
    floor=$(basename "$dir")
    own=$(rank "$floor")
    if [ "$own" -lt 0 ]; then
        echo "src/$floor: a folder that stands on no floor"
        status=1
        continue
    fi
    for file in $(find "$dir" -type f -name "*.[ch]*"); do
        grep -n '^#include "[a-z_]*/' "$file" | while IFS= read -r line; do
            target=$(echo "$line" | sed 's|.*#include "\([a-z_]*\)/.*|\1|')
            other=$(rank "$target")
            if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
                echo "$file:$line: $floor may not include $target"
            fi
        done
    done
done > /tmp/floors.$$
os='#include <(SDL|X11/|xmp\.h|alsa/|png\.h|unistd\.h|termios\.h|poll\.h|signal\.h|fcntl\.h|sys/|pthread\.h|dlfcn\.h)'
grep -rnE "$os" src | grep -v '^src/host/' | sed 's/$/: only the host reaches the machine/' >> /tmp/floors.$$
if [ -s /tmp/floors.$$ ]; then
    cat /tmp/floors.$$
    status=1
fi
rm -f /tmp/floors.$$
exit $status
