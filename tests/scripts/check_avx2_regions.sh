#!/bin/sh
# Every file that compiles code for AVX2 between SUNRISE_AVX2_BEGIN and SUNRISE_AVX2_END (see
# base/simd.h) includes, after SUNRISE_AVX2_BEGIN, only the headers made for the region
# (`*_avx2.h`, `*_kernels.h`), and those include only such headers or ones the file had already
# included before it: any other header would be compiled for AVX2 there, and its inline functions
# could then run AVX2 code for every caller.
# Usage: check_avx2_regions.sh SOURCE_DIR; prints each offending include, exits 1 if there is one.
cd "${1:-.}" || exit 2
status=0

# The names a file includes: q:PATH for the project's headers (under src/), s:NAME for the others.
includes() {
    sed -n 's/^#include "\(.*\)".*/q:\1/p; s/^#include <\(.*\)>.*/s:\1/p' "$1"
}

# Every name included by the given files, through the project's headers they include.
closure() {
    seen=" "
    todo="$*"
    while [ -n "$todo" ]; do
        set -- $todo
        file=$1
        shift
        todo="$*"
        for name in $(includes "$file"); do
            case "$seen" in *" $name "*) continue ;; esac
            seen="$seen$name "
            case $name in q:*) todo="$todo src/${name#q:}" ;; esac
        done
    done
    echo "$seen"
}

region_header() {
    case $1 in q:*_avx2.h | q:*_kernels.h) return 0 ;; esac
    return 1
}

before=$(mktemp)
after=$(mktemp)
for file in $(grep -rl '^SUNRISE_AVX2_BEGIN' src); do
    sed '/^SUNRISE_AVX2_BEGIN/q' "$file" > "$before"
    sed '1,/^SUNRISE_AVX2_BEGIN/d' "$file" > "$after"
    known=$(closure "$before")
    # The region's headers, and through them every header they include.
    todo=""
    for name in $(includes "$after"); do
        if region_header "$name"; then
            todo="$todo $name"
        else
            echo "$file: ${name#?:} included after SUNRISE_AVX2_BEGIN"
            status=1
        fi
    done
    done_list=" "
    while [ -n "$todo" ]; do
        set -- $todo
        name=$1
        shift
        todo="$*"
        case "$done_list" in *" $name "*) continue ;; esac
        done_list="$done_list$name "
        for inner in $(includes "src/${name#q:}"); do
            if region_header "$inner"; then
                todo="$todo $inner"
            else
                case "$known" in
                    *" $inner "*) ;;
                    *)
                        echo "$file: ${name#q:} includes ${inner#?:}, not included before SUNRISE_AVX2_BEGIN"
                        status=1
                        ;;
                esac
            fi
        done
    done
done
rm -f "$before" "$after"
exit $status
