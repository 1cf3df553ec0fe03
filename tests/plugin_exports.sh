#!/usr/bin/env bash
# Checks the plug-in's boundary: a shared object of the expected class that exports exactly
# startSrcWMF, getWMFobject and shutDownWMFsrc and needs nothing but the C library.
set -euo pipefail
so=$1
pointer_size=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

class=$(readelf -h "$so" | sed -n 's/^ *Class: *//p')
case "$pointer_size" in
  4) [ "$class" = ELF32 ] || fail "$so is $class, want ELF32" ;;
  8) [ "$class" = ELF64 ] || fail "$so is $class, want ELF64" ;;
esac

exports=$(nm -D --defined-only "$so" | awk '{print $NF}' | sort | tr '\n' ' ')
[ "$exports" = "getWMFobject shutDownWMFsrc startSrcWMF " ] || fail "exports: $exports"

needed=$(readelf -d "$so" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | tr '\n' ' ')
for lib in $needed; do
  case "$lib" in
    libc.so.*|libm.so.*) ;;
    *) fail "needs $lib" ;;
  esac
done

undefined=$(nm -D --undefined-only "$so" | awk '$1 == "U" {print $2}' | sed 's/@.*//')
for sym in $undefined; do
  case "$sym" in
    _Z*|__cxa_*|__gxx_*|_Unwind_*) fail "C++ runtime symbol $sym" ;;
  esac
done
echo "exports: $exports; needs: $needed"
