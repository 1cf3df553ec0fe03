#!/usr/bin/env bash
# wmfsrc info: one line per metafile, without a version line; a file that is not one, or cannot be read, is named with
# the reason on stderr and makes the exit status 1.
set -uo pipefail
cli=$1
samples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$cli" info "$samples/shapes.wmf" "$samples/shapes-placeable.wmf" "$samples/shapes.eps") \
  || fail "samples were refused"
# A line a file, the first the first file's; the version is --version's alone.
[ "$(printf '%s\n' "$out" | wc -l)" -eq 3 ] || fail "want three lines: $out"
[[ "${out%%$'\n'*}" == "$samples/shapes.wmf: metafile, "* ]] || fail "first line: $out"
[[ "$("$cli" --version)" =~ ^wmfsrc\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version"
# The pixels render makes by default: the picture's inches at 96 dpi, not its device units.
want='shapes-placeable.wmf: placeable metafile, version 0x0300, 400 x 300 device units,'
want+=' 4.000 x 3.000 in, 384 x 288 pixels at 96 dpi$'
grep -q "$want" <<<"$out" \
  || fail "placeable line: $out"
grep -q 'shapes.eps: EPS with placeable metafile' <<<"$out" || fail "EPS line: $out"

# A bare metafile that draws before it sets a window extent has no frame of its own; one that
# sets it first has.
header='\x01\x00\x09\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
extent='\x05\x00\x00\x00\x0c\x02\x00\x04\x00\x04'
rect='\x07\x00\x00\x00\x1b\x04\x0a\x00\x0a\x00\x00\x00\x00\x00'
end='\x03\x00\x00\x00\x00\x00'
printf "$header$rect$extent$end" > "$scratch/unframed.wmf"
printf "$header$extent$rect$end" > "$scratch/framed.wmf"
out=$("$cli" info "$scratch/unframed.wmf" "$scratch/framed.wmf") || fail "bare files were refused"
grep -q 'unframed.wmf: .*; no window extent before its drawing: render frames it by its objects$' \
  <<<"$out" || fail "unframed line: $out"
grep 'framed.wmf' <<<"$out" | grep -v unframed | grep -q 'objects' && fail "framed line: $out"

echo "plain text" > "$scratch/notes.wmf"
err=$("$cli" info "$samples/shapes.wmf" "$scratch/notes.wmf" "$scratch/missing.wmf" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, want 1"
grep -q "notes.wmf: not a Windows Metafile" <<<"$err" || fail "stderr: $err"
grep -q "missing.wmf: No such file or directory" <<<"$err" || fail "stderr: $err"
echo ok
