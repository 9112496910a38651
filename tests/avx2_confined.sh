#!/usr/bin/env bash
# Fails if a function of the given programs or libraries uses an instruction that needs AVX (a VEX or EVEX
# form, written with a leading v) and is neither one of the entry points nor renamed into the AVX2 objects'
# own space. Any other such function may be the copy that the linker kept for code that runs everywhere.
# usage: avx2_confined.sh OBJDUMP PREFIX ENTRY_REGEX BINARY...
set -euo pipefail
objdump=$1 prefix=$2 entries=$3
shift 3
status=0
for binary in "$@"; do
    strays=$("$objdump" -d --no-show-raw-insn "$binary" | awk -v prefix="$prefix" -v entries="$entries" '
        /^[0-9a-f]+ <.*>:$/ { name = substr($2, 2, length($2) - 3); next }
        $2 ~ /^v[a-z0-9]+$/ && index(name, prefix) != 1 && name !~ "^(" entries ")" { print name }
    ' | sort -u)
    if [[ -n $strays ]]; then
        echo "$binary: AVX instructions outside the AVX2 objects:"
        echo "$strays" | head -n 20
        status=1
    else
        echo "$binary: AVX instructions only in the AVX2 objects"
    fi
done
exit "$status"
