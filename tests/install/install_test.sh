#!/usr/bin/env bash
# Installs the build into a scratch prefix, then builds a tiny host against the installed tree
# twice: through find_package(wmfsrc) and through pkg-config. Both must open a sample, and so
# must the example host built from its installed source, and the dlopen example built through
# wmfsrc::headers, which links nothing of the plug-in and loads the installed one.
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

# The manual page is installed, formats without a warning, and names every option of every
# command's --help.
page="$scratch/prefix/share/man/man1/wmfsrc.1"
[ -f "$page" ] || fail "no manual page at $page"
grep -q "wmfsrc $("$scratch/prefix/bin/wmfsrc" --version | cut -d' ' -f2)" "$page" ||
  fail "the manual page has another version"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
[ -z "$warnings" ] || fail "the manual page: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
for command in "" info dump render; do
  # shellcheck disable=SC2086
  for option in $("$scratch/prefix/bin/wmfsrc" $command --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$text" || fail "the manual page does not name $option (wmfsrc $command)"
  done
done

# The example hosts are installed as source with the licence, and build against the installed
# tree.
docs="$scratch/prefix/share/doc/wmfsrc"
[ -f "$docs/LICENSE" ] || fail "no LICENSE in $docs"
for example in minimal_host.c dlopen_host.c windows_host.c; do
  [ -f "$docs/examples/$example" ] || fail "no $example in $docs/examples"
done
cc -std=c99 -o "$scratch/example_host" "$docs/examples/minimal_host.c" \
  $(pkg-config --cflags --libs wmfsrc) -Wl,-rpath,"$scratch/prefix/lib" ||
  fail "the installed example does not build against the installed header"
"$scratch/example_host" "$sample" >/dev/null || fail "the installed example could not read $sample"

cmake -S "$source_dir/tests/install/loading_host" -B "$scratch/loading" \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" -DWMFSRC_EXAMPLES="$docs/examples" >/dev/null
cmake --build "$scratch/loading" >/dev/null || fail "the dlopen example does not build with wmfsrc::headers"
! readelf -d "$scratch/loading/loading_host" | grep -q 'NEEDED.*libwmfsrc' ||
  fail "the host built with wmfsrc::headers links the plug-in"
loaded=$("$scratch/loading/loading_host" "$scratch/prefix/lib/libwmfsrc.so" "$sample") ||
  fail "the dlopen example could not read $sample through the installed plug-in: $loaded"
[ "$(printf '%s\n' "$loaded" | tail -n 1)" = "leak report: clean" ] || fail "$loaded"
echo "installed and linked: $(printf '%s\n' "$out" | wc -l) lines"
