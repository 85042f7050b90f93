#!/usr/bin/env bash
# library_shape.sh LIBRARY EXPORT_LIST [WIDE_OBJECT...]: checks what the linker made of the library.
set -euo pipefail
library=$1 export_list=$2
shift 2

fail_on() { [[ -z $2 ]] || { printf '%s:\n%s\n' "$1" "$2"; exit 1; }; }

fail_on "The exports differ from the list" \
    "$(diff <(grep '^[A-Za-z_]' "$export_list" | sort) <(nm -D --defined-only -j "$library" | sort))"

fail_on "The library needs more than the C and C++ runtimes" \
    "$(objdump -p "$library" | awk '$1 == "NEEDED" { print $2 }' |
        grep -Ev '^(libc|libm|libdl|libpthread|libstdc\+\+|libgcc_s|ld-linux-x86-64)\.so')"

# The linker keeps one copy of an inline function, and could pick one that a baseline processor cannot run.
for object in "$@"; do
    [[ -z $object ]] || fail_on "Baseline code could be linked to these functions of $object" \
        "$(nm -C --defined-only "$object" | grep -E '^[0-9a-f]+ W ' | grep -Ev '\bavx2?::')"
done
