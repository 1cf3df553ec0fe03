#!/usr/bin/env bash
# Installs the win32 build into a scratch prefix: the DLL in bin, its import library in lib, the
# header in include. Then a tiny host built against the installed tree through find_package
# (linked with the import library) and the Windows example host built from its installed source
# (loading the DLL by itself) must each read a sample under Wine from beside the DLL.
set -euo pipefail
build=$1
source_dir=$2
runner=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/wmfsrc.dll lib/libwmfsrc.dll.a include/wmfsrc/host.h include/wmfsrc/version.h; do
  [ -f "$prefix/$file" ] || fail "no $file installed"
done
sample="$source_dir/samples/shapes.wmf"

# The package's own directory, which a cross build does not search for by itself.
cmake -S "$source_dir/tests/install/tiny_host" -B "$scratch/host" \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake" \
  -Dwmfsrc_DIR="$prefix/lib/cmake/wmfsrc" -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
cmake --build "$scratch/host" >/dev/null
cp "$scratch/host/tiny_host.exe" "$prefix/bin/"
out=$("$runner" "$prefix/bin/tiny_host.exe" "$sample" | tr -d '\r') ||
  fail "the find_package host could not open $sample"
[ "$(printf '%s\n' "$out" | head -n 1)" = "400 x 300" ] || fail "size: $out"

i686-w64-mingw32-gcc -std=c99 -I"$prefix/include" -o "$prefix/bin/windows_host.exe" \
  "$prefix/share/doc/wmfsrc/examples/windows_host.c" ||
  fail "the installed Windows example does not build against the installed header"
example=$("$runner" "$prefix/bin/windows_host.exe" "$sample" | tr -d '\r') ||
  fail "the installed Windows example could not read $sample: $example"
[ "$(printf '%s\n' "$example" | tail -n 1)" = "leak report: clean" ] || fail "$example"
echo "installed and linked: $(printf '%s\n' "$out" | wc -l) lines"
