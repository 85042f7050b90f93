#!/usr/bin/env bash
# dll_shape.sh OBJDUMP DLL EXPORT_LIST: checks what the linker made of the Windows library.
set -euo pipefail
tables=$("$1" -p "$2")

echo "The exports, against the list:"
diff <(grep '^[A-Za-z_]' "$3" | sort) \
    <(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' <<<"$tables" | sort)

echo "Imports that are not Windows' own:"
! grep 'DLL Name:' <<<"$tables" | grep -Eiv ' (advapi32|iphlpapi|kernel32|msvcrt|winmm|ws2_32)\.dll$'
