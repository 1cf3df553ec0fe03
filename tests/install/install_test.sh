#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds a tiny host against the installed tree
# twice: through find_package(wmfsrc) and through pkg-config. Both must open a sample, and so
# must the example host built from its installed source.
set -euo pipefail
build=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
sample="$source_dir/samples/shapes.wmf"

cmake -S "$source_dir/tests/install/tiny_host" -B "$scratch/host" \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/host" >/dev/null
out=$("$scratch/host/tiny_host" "$sample") || fail "the find_package host could not open $sample"
[ "$(printf '%s\n' "$out" | head -n 1)" = "400 x 300" ] || fail "size: $out"

export PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig"
cc -o "$scratch/pc_host" "$source_dir/tests/install/tiny_host/tiny_host.c" \
  $(pkg-config --cflags --libs wmfsrc) -Wl,-rpath,"$scratch/prefix/lib"
[ "$("$scratch/pc_host" "$sample")" = "$out" ] || fail "the pkg-config host differs"

"$scratch/prefix/bin/wmfsrc" info "$sample" >/dev/null || fail "the installed converter"

# The example host is installed as source with the licence, and builds against the installed tree.
docs="$scratch/prefix/share/doc/wmfsrc"
[ -f "$docs/LICENSE" ] || fail "no LICENSE in $docs"
cc -std=c99 -o "$scratch/example_host" "$docs/examples/minimal_host.c" \
  $(pkg-config --cflags --libs wmfsrc) -Wl,-rpath,"$scratch/prefix/lib" ||
  fail "the installed example does not build against the installed header"
"$scratch/example_host" "$sample" >/dev/null || fail "the installed example could not read $sample"
echo "installed and linked: $(printf '%s\n' "$out" | wc -l) lines"
