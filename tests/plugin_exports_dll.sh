#!/usr/bin/env bash
# Checks the Windows DLL's boundary from its PE tables: a 32-bit x86 DLL that exports exactly
# startSrcWMF, getWMFobject and shutDownWMFsrc, undecorated, and imports from KERNEL32.dll and
# msvcrt.dll alone, and from msvcrt nothing but memcpy, memmove and memset: no allocator, no
# output, no C++ runtime, no thread library.
set -euo pipefail
dll=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
tables=$("$objdump" -p "$dll")

format=$(printf '%s\n' "$tables" | sed -n 's/.*file format \(.*\)/\1/p' | head -1)
[ "$format" = pei-i386 ] || fail "$dll is $format, want pei-i386"
grep -qx $'\tDLL' <<< "$tables" || fail "$dll is not marked as a DLL"

# The name pointer table lists the exports by name, one "[ n] name" line each.
exports=$(printf '%s\n' "$tables" |
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "getWMFobject shutDownWMFsrc startSrcWMF " ] || fail "exports: $exports"

# Each import table starts with "DLL Name: X" and lists "vma hint name" lines.
imports=$(printf '%s\n' "$tables" | awk '
  /^\tDLL Name: / { dll = $3; next }
  dll != "" && /^\t[0-9a-f]+\t/ { print dll, $3; next }
  /^$/ { dll = "" }')
for lib in $(printf '%s\n' "$imports" | awk '{print $1}' | sort -u); do
  case "$lib" in
    KERNEL32.dll|msvcrt.dll) ;;
    *) fail "imports from $lib" ;;
  esac
done
while read -r lib sym; do
  [ -n "$lib" ] || continue
  case "$lib:$sym" in
    msvcrt.dll:memcpy|msvcrt.dll:memmove|msvcrt.dll:memset) ;;
    msvcrt.dll:*) fail "imports $sym from msvcrt.dll" ;;
  esac
done <<< "$imports"
echo "exports: $exports; imports: $(printf '%s\n' "$imports" | tr '\n' ' ')"
