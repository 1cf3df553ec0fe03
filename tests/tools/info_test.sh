#!/usr/bin/env bash
# wmfsrc info: one line per metafile; a file that is not one, or cannot be read, is named with
# the reason on stderr and makes the exit status 1.
set -uo pipefail
cli=$1
samples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$cli" info "$samples/shapes.wmf" "$samples/shapes-placeable.wmf" "$samples/shapes.eps") \
  || fail "samples were refused"
# A first line names the converter and its version, then a line a file.
[ "$(printf '%s\n' "$out" | wc -l)" -eq 4 ] || fail "want four lines: $out"
[ "${out%%$'\n'*}" = "$("$cli" --version)" ] || fail "version line: $out"
[[ "$("$cli" --version)" =~ ^wmfsrc\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version"
# The pixels render makes by default: the picture's inches at 96 dpi, not its device units.
want='shapes-placeable.wmf: placeable metafile, version 0x0300, 400 x 300 device units,'
want+=' 4.000 x 3.000 in, 384 x 288 pixels at 96 dpi$'
grep -q "$want" <<<"$out" \
  || fail "placeable line: $out"
grep -q 'shapes.eps: EPS with placeable metafile' <<<"$out" || fail "EPS line: $out"

echo "plain text" > "$scratch/notes.wmf"
err=$("$cli" info "$samples/shapes.wmf" "$scratch/notes.wmf" "$scratch/missing.wmf" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, want 1"
grep -q "notes.wmf: not a Windows Metafile" <<<"$err" || fail "stderr: $err"
grep -q "missing.wmf: No such file or directory" <<<"$err" || fail "stderr: $err"
echo ok
