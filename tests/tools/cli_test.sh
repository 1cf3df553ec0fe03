#!/usr/bin/env bash
# wmfsrc dump and render from the command line: stable JSON Lines, both rewind passes alike,
# many files into a folder with a summary, workers that end in any order, the exit status of
# failures, no output written over an input, a tiny file of a huge declared size refused by the
# memory budget, vector outputs of many objects within a bound, and an SVG's memory independent
# of its objects.
set -uo pipefail
cli=$1
samples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# dump: the same lines on every run; --rewind gives the picture twice, alike.
one=$("$cli" dump "$samples/shapes.wmf") || fail "dump failed"
[ "$one" = "$("$cli" dump "$samples/shapes.wmf")" ] || fail "dump differs between runs"
[[ "${one%%$'\n'*}" == '{"type":"GO_FILL",'* ]] || fail "first line: $one"
[ "$(printf '%s\n' "$one" | tail -n 1)" = '{"type":"GO_END"}' ] || fail "last line"
twice=$("$cli" dump --rewind "$samples/shapes.wmf") || fail "dump --rewind failed"
[ "$twice" = "$(printf '%s\n%s' "$one" "$one")" ] || fail "the rewind pass differs"
# Whole outputs are taken before grep looks at them: grep -q stops reading at its match.
rows=$("$cli" dump --rows "$samples/bitmap.wmf") || fail "dump --rows failed"
grep -q '"rows":\["' <<<"$rows" || fail "dump --rows"

# render: many inputs into a folder, one bad among them, with as many workers as it chooses.
echo "not a metafile" > "$scratch/bad.wmf"
"$cli" render "$samples/shapes.wmf" "$samples/text.wmf" "$scratch/bad.wmf" -o "$scratch/out" \
  2>"$scratch/log"
status=$?
[ "$status" -eq 1 ] || fail "render status $status, want 1"
[ -s "$scratch/out/shapes.png" ] && [ -s "$scratch/out/text.png" ] || fail "outputs missing"
[ ! -e "$scratch/out/bad.png" ] || fail "an output for the bad input"
grep -q "bad.wmf: not a Windows Metafile" "$scratch/log" || fail "reason: $(cat "$scratch/log")"
grep -q "3 files: 2 rendered, 0 with warnings, 1 failed" "$scratch/log" || fail "summary"

# render -j 2: the first worker is held (its input is a FIFO that nobody writes) until the others
# have all ended, then killed. The files behind it are rendered meanwhile, each line comes as its
# file ends, the killed worker is reported, and the summary names the failures in input order.
mkfifo "$scratch/held.wmf"
held_inputs=("$samples/shapes.wmf" "$samples/text.wmf" "$samples/bitmap.wmf"
             "$samples/shapes-placeable.wmf")
"$cli" render "$scratch/held.wmf" "${held_inputs[@]}" "$scratch/bad.wmf" -o "$scratch/held" \
  -j 2 2>"$scratch/log" &
render=$!
for _ in $(seq 300); do
  [ "$(grep -c ' -> ' "$scratch/log")" -eq 4 ] && grep -q "bad.wmf: not a" "$scratch/log" && break
  sleep 0.1
done
# The workers still alive (a reaper that fell behind may leave zombies beside them).
held=()
for stat in /proc/[0-9]*/stat; do
  read -r pid _ state parent _ 2>/dev/null <"$stat" && [ "$parent" = "$render" ] &&
    [ "$state" != Z ] && held+=("$pid")
done
[ "${#held[@]}" -gt 0 ] || { kill "$render"; fail "no worker left running: $(cat "$scratch/log")"; }
kill -KILL "${held[@]}"
wait "$render"
status=$?
[ "$status" -eq 1 ] || fail "held render status $status, want 1"
for input in "${held_inputs[@]}"; do
  name=${input##*/}
  [ -s "$scratch/held/${name%.wmf}.png" ] || fail "$name not rendered beside the held worker"
done
killed=$(grep -n "held.wmf: the renderer stopped abnormally" "$scratch/log" | cut -d: -f1)
[ -n "$killed" ] || fail "the killed worker is not reported: $(cat "$scratch/log")"
last_other=$(grep -n -e ' -> ' -e 'bad.wmf: not a' "$scratch/log" | tail -n 1 | cut -d: -f1)
[ "$last_other" -lt "$killed" ] || fail "the others waited for the held worker: $(cat "$scratch/log")"
grep -q "6 files: 4 rendered, 0 with warnings, 2 failed" "$scratch/log" || fail "held summary"
[ "$(grep 'failed: ' "$scratch/log" | sed 's|.*/||')" = $'held.wmf\nbad.wmf' ] \
  || fail "failures not in input order: $(cat "$scratch/log")"

# render, on two cores: two workers keep to one core each, three are left to the scheduler. Once
# the other files are rendered, the worker held on a FIFO shows its cores, and is killed.
if taskset -c 0,1 true 2>/dev/null; then
  for case in "2|^[01]$" "3|^0-1$"; do
    jobs=${case%%|*} want=${case#*|} out=$scratch/pin-${case%%|*}
    mkfifo "$scratch/pin-$jobs.wmf"
    taskset -c 0,1 "$cli" render "$scratch/pin-$jobs.wmf" "$samples/shapes.wmf" \
      "$samples/text.wmf" -o "$out" -j "$jobs" 2>/dev/null &
    render=$!
    for _ in $(seq 300); do
      [ -s "$out/shapes.png" ] && [ -s "$out/text.png" ] && break
      sleep 0.1
    done
    allowed=() held=()
    for stat in /proc/[0-9]*/stat; do
      read -r pid _ state parent _ 2>/dev/null <"$stat" && [ "$parent" = "$render" ] &&
        [ "$state" != Z ] && held+=("$pid") &&
        allowed+=("$(sed -n 's/^Cpus_allowed_list:\t//p' "/proc/$pid/status")")
    done
    [ "${#held[@]}" -gt 0 ] ||
      { pkill -KILL -P "$render"; kill "$render"; fail "-j $jobs on two cores: no worker left"; }
    kill -KILL "${held[@]}"
    wait "$render"
    for cores in "${allowed[@]}"; do
      [[ "$cores" =~ $want ]] || fail "-j $jobs on two cores: a worker may run on '$cores'"
    done
  done
fi

# render: one input to a named file, by extension, and never over the input.
"$cli" render "$samples/shapes.wmf" -o "$scratch/one.svg" 2>/dev/null || fail "svg"
grep -q '<svg' "$scratch/one.svg" || fail "not an SVG"
# A metafile named like an image, rendered onto its own name.
cp "$samples/shapes.wmf" "$scratch/self.png"
"$cli" render "$scratch/self.png" -o "$scratch/self.png" 2>/dev/null && fail "wrote over input"
cmp -s "$samples/shapes.wmf" "$scratch/self.png" || fail "the input was changed"
"$cli" render "$samples/shapes.wmf" -o "$scratch/x.txt" 2>/dev/null && fail "unknown extension"
# A bitmap the plug-in refuses (16-bit BI_RGB) in the middle: the rest is still rendered, with
# one warning naming the object count and where the record stands.
header='\x01\x00\x09\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
rect='\x07\x00\x00\x00\x1b\x04\x0a\x00\x0a\x00\x00\x00\x00\x00'
dib='\x24\x00\x00\x00\x43\x0f\x20\x00\xcc\x00\x00\x00\x01\x00\x01\x00\x00\x00\x00\x00'
dib+='\x0a\x00\x0a\x00\x00\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00'
dib+='\x01\x00\x10\x00'
dib+=$(printf '%.0s\\x00' $(seq 28))
end='\x03\x00\x00\x00\x00\x00'
printf "$header$rect$dib$rect$end" > "$scratch/refused.wmf"
"$cli" dump "$scratch/refused.wmf" 2>"$scratch/dumplog" | grep -c GO_RECT | grep -q '^2$' \
  || fail "dump did not go past the refused bitmap: $(cat "$scratch/dumplog")"
[ "$(cat "$scratch/dumplog")" = "wmfsrc: warning: $scratch/refused.wmf: the reader failed after 2 \
objects, on the record at byte 32 (function 0x0F43)" ] || fail "dump warning: $(cat "$scratch/dumplog")"
# Two refused bitmaps in a placeable file: still one warning, which counts the second.
placeable='\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00\x64\x00\x64\x00\x60\x00\x00\x00\x00\x00'
placeable+='\x71\x57'  # the checksum: the XOR of the ten words before it
printf "$placeable$header$rect$dib$rect$dib$rect$end" > "$scratch/refused-twice.wmf"
"$cli" dump "$scratch/refused-twice.wmf" 2>"$scratch/dumplog" >/dev/null
[ "$(cat "$scratch/dumplog")" = "wmfsrc: warning: $scratch/refused-twice.wmf: the reader failed \
after 2 objects, on the record at byte 54 (function 0x0F43), and on 1 more record after that one" ] \
  || fail "dump warning of two failures: $(cat "$scratch/dumplog")"
"$cli" render "$scratch/refused.wmf" -o "$scratch/refused.png" 2>"$scratch/log" \
  || fail "render status after a refused record"
grep -q "refused.wmf: the reader failed after 2 objects" "$scratch/log" || fail "render warning"
[ -s "$scratch/refused.png" ] || fail "no output"
strict=$("$cli" dump --strict "$scratch/refused.wmf" 2>/dev/null)
[ "$(printf '%s\n' "$strict" | grep -c GO_RECT)" -eq 1 ] || fail "--strict went on"
# 256 whole records up to META_EOF, a multiple of the walk's stride of marks: the refused
# bitmap after 253 rectangles is still found where it stands.
{
  printf "$header"
  for _ in $(seq 253); do printf "$rect"; done
  printf "$dib$rect$end"
} > "$scratch/refused-late.wmf"
"$cli" dump "$scratch/refused-late.wmf" 2>"$scratch/dumplog" >/dev/null
grep -q "on the record at byte 3560 (function 0x0F43)$" "$scratch/dumplog" \
  || fail "dump warning after 253 rectangles: $(cat "$scratch/dumplog")"
# A record of 0 words cannot be passed: the picture ends there, with one warning that says so.
printf "$header$rect"'\x00\x00\x00\x00\x03\x01'"$rect$end" > "$scratch/undersized.wmf"
"$cli" render "$scratch/undersized.wmf" -o "$scratch/undersized.png" 2>"$scratch/log" \
  || fail "render status after an undersized record"
[ "$(grep -c warning "$scratch/log")" -eq 1 ] || fail "warnings: $(cat "$scratch/log")"
grep -q "undersized.wmf: the reader failed after 2 objects, on the record at byte 32 (function \
0x0103, its size cannot be right), and the picture ends there" \
  "$scratch/log" || fail "undersized warning: $(cat "$scratch/log")"
# Records that reach META_EOF without drawing: an empty picture, without a warning.
printf "$header$end" > "$scratch/empty.wmf"
"$cli" render "$scratch/empty.wmf" -o "$scratch/empty.png" 2>"$scratch/log" \
  || fail "render status of an empty picture: $(cat "$scratch/log")"
grep -q warning "$scratch/log" && fail "a warning for an empty picture"
[ -s "$scratch/empty.png" ] || fail "no output for an empty picture"

# Exit status: 0 all written, 1 a file failed (with --strict, one cut short by a record that
# could not be handled, in dump as in render), 2 a usage error.
while read -r want args; do
  # shellcheck disable=SC2086
  "$cli" $args >/dev/null 2>"$scratch/log"
  status=$?
  [ "$status" -eq "$want" ] || fail "wmfsrc $args: status $status, want $want: $(cat "$scratch/log")"
done <<EOF2
0 dump $scratch/refused.wmf
1 dump --strict $scratch/refused.wmf
0 dump $scratch/undersized.wmf
1 dump --strict $scratch/undersized.wmf
1 dump $scratch/bad.wmf
0 render $scratch/refused.wmf -o $scratch/exit.png
1 render --strict $scratch/refused.wmf -o $scratch/exit.png
1 render --strict $scratch/undersized.wmf -o $scratch/exit.png
0 render --strict $scratch/empty.wmf -o $scratch/exit.png
1 render --strict $samples/shapes.wmf $scratch/refused.wmf -o $scratch/exit -j 2
1 render --strict $scratch/refused.wmf -o -
2 render $scratch/refused.wmf
2 dump $scratch/refused.wmf $scratch/empty.wmf
EOF2
"$cli" render --strict "$scratch/refused.wmf" -o "$scratch/exit.png" 2>"$scratch/log"
grep -qF "error: $scratch/refused.wmf: cut short by a record that could not be handled (--strict)" \
  "$scratch/log" || fail "--strict message: $(cat "$scratch/log")"

# A placeable header of 60 bytes declaring 200 x 200 inches: 19200 x 19200 pixels at 96 dpi, which
# the budget refuses, naming the options that fit; each of those then renders.
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
placeable() {  # right, bottom, units per inch
  local sum=$((0xCDD7 ^ 0x9AC6 ^ $1 ^ $2 ^ $3))
  printf "\xd7\xcd\xc6\x9a\x00\x00\x00\x00\x00\x00$(le16 $1)$(le16 $2)$(le16 $3)\x00\x00\x00\x00"
  printf "$(le16 $sum)"
}
{ placeable 19200 19200 96; printf "$header$rect$end"; } > "$scratch/huge.wmf"
"$cli" info "$scratch/huge.wmf" | grep -q "200.000 x 200.000 in, 19200 x 19200 pixels at 96 dpi; more than the 512 MiB budget holds: render draws it at 10032 x 10032 pixels$" \
  || fail "info: $("$cli" info "$scratch/huge.wmf")"
# Strict, a page larger than the budget holds is refused with what would fit; otherwise it is
# drawn at the largest size the budget holds, and a warning says so.
"$cli" render "$scratch/huge.wmf" -o "$scratch/huge.png" --strict 2>"$scratch/log"
status=$?
[ "$status" -eq 1 ] || fail "huge: status $status, want 1"
[ ! -e "$scratch/huge.png" ] || fail "huge: an output was written"
want="wmfsrc: error: $scratch/huge.wmf: 19200 x 19200 pixels need 1.4 GiB, more than the 512 MiB"
want+=" budget; try --dpi 57 or --width 11584"
grep -qxF "$want" "$scratch/log" || fail "huge: $(cat "$scratch/log")"
"$cli" render "$scratch/huge.wmf" -o "$scratch/huge.png" --max-memory 2M 2>"$scratch/log" \
  || fail "huge at 2M, drawn smaller: $(cat "$scratch/log")"
grep -q "^wmfsrc: warning: $scratch/huge.wmf: 19200 x 19200 pixels need 1.4 GiB, more than the 2 MiB budget; drawn at 6[0-9][0-9] x 6[0-9][0-9] pixels (3.[0-9]* dpi), the largest it holds$" \
  "$scratch/log" || fail "huge at 2M, the warning: $(cat "$scratch/log")"
[ "$(png_width "$scratch/huge.png")" -gt 600 ] || fail "huge at 2M: not drawn at the largest size"
! grep -q "reader failed" "$scratch/log" || fail "huge at 2M: no room left to read: $(cat "$scratch/log")"
"$cli" render "$scratch/huge.wmf" -o "$scratch/huge.png" --max-memory 2M --strict 2>"$scratch/log"
offer=$(sed -n 's/.*2 MiB budget; try \(--dpi [0-9.]*\) or \(--width [0-9]*\)$/\1 \2/p' "$scratch/log")
[ -n "$offer" ] || fail "huge at 2M: $(cat "$scratch/log")"
read -r dpi dpiValue width widthValue <<<"$offer"
for fit in "$dpi $dpiValue" "$width $widthValue"; do
  "$cli" render "$scratch/huge.wmf" -o "$scratch/huge.png" --max-memory 2M $fit 2>/dev/null \
    || fail "huge: $fit does not fit"
done
"$cli" render "$scratch/huge.wmf" -o "$scratch/huge.png" --max-memory 100G --dpi 400 --strict \
  2>"$scratch/log" && fail "huge: more than 32767 a side was rendered"
grep -q "80000 x 80000 pixels, more than 32767 a side; try --dpi 163 or --width 32767" \
  "$scratch/log" || fail "side limit: $(cat "$scratch/log")"
# A raster operation over the 200-inch page: the PDF's image of what it cannot say stays within
# half the budget, not at Cairo's own 300 dots to the inch; the SVG says it as a blend.
patinvert='\x09\x00\x00\x00\x1d\x06\x49\x00\x5a\x00\x00\x4b\x00\x4b\x00\x00\x00\x00'
{ placeable 19200 19200 96; printf "$header$patinvert$end"; } > "$scratch/inverted.wmf"
if [ -z "${WMFSRC_SANITIZED:-}" ]; then
  (ulimit -v 400000; "$cli" render "$scratch/inverted.wmf" -o "$scratch/inverted.pdf" \
     --max-memory 64M) 2>/dev/null || fail "a 200-inch inversion to PDF took more than 400 MB"
fi
"$cli" render "$scratch/inverted.wmf" -o "$scratch/inverted.svg" 2>/dev/null \
  || fail "inversion to svg"
inverted=$(cat "$scratch/inverted.svg")
[[ "$inverted" == *mix-blend-mode:difference* && "$inverted" != *"<image"* ]] \
  || fail "the inversion is not a blend: $inverted"
for bad in 12X 0 100 -5M; do
  "$cli" render "$scratch/huge.wmf" -o "$scratch/huge.png" --max-memory $bad 2>/dev/null
  [ $? -eq 2 ] || fail "--max-memory $bad was taken"
done

# 100,000 rectangles to PDF: Cairo keeps every object until the end, about 2.0 KiB of one, so
# 200 MB; the bound of 600 MB catches a surface or a copy of the picture beside it.
# A window extent in front of them gives the picture its own frame, so that it is drawn in one
# pass, not framed by its objects first.
rectangles() {  # count, file
  printf "$header"'\x05\x00\x00\x00\x0c\x02\x00\x04\x00\x04' > "$2"
  for _ in $(seq $(($1 / 1000))); do printf "$rect%.0s" $(seq 1000); done >> "$2"
  printf "$end" >> "$2"
}
if [ -z "${WMFSRC_SANITIZED:-}" ]; then
  rectangles 100000 "$scratch/many.wmf"
  (ulimit -v 600000; "$cli" render "$scratch/many.wmf" -o "$scratch/many.pdf") 2>/dev/null \
    || fail "100,000 rectangles to pdf took more than 600 MB"
fi
# A million rectangles to SVG are written as they come: the most memory the render takes (its
# peak resident set) is that of a thousand, within 8 MiB, and every rectangle is in the file.
if [ -z "${WMFSRC_SANITIZED:-}" ]; then
  peak_kib() {  # the peak resident set of a command, in KiB, or nothing when it failed
    python3 -c 'import resource, subprocess, sys
if subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL).returncode == 0:
    print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
  }
  rectangles 1000 "$scratch/thousand.wmf"
  rectangles 1000000 "$scratch/million.wmf"
  few=$(peak_kib "$cli" render "$scratch/thousand.wmf" -o "$scratch/thousand.svg")
  many=$(peak_kib "$cli" render "$scratch/million.wmf" -o "$scratch/million.svg")
  [ -n "$few" ] && [ -n "$many" ] || fail "rectangles to svg failed"
  [ "$many" -le $((few + 8192)) ] \
    || fail "a million rectangles to svg took $many KiB at most, a thousand $few KiB"
  [ "$(grep -c '^<rect x="0" y="0" width="10" height="10"' "$scratch/million.svg")" -eq 1000000 ] \
    || fail "rectangles missing from the svg"
  rm -f "$scratch/million.wmf" "$scratch/million.svg"
  # A font of a face of its own for each of 3,000 runs: the fonts found for the faces are let go
  # as the faces come, so the render takes the memory of the fonts of a hundred, within 8 MiB.
  faces() {  # count, file, the first face's number
    python3 - "$1" "$2" "${3:-0}" <<'PY'
import struct, sys
count, path, first = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
def record(function, params):
    return struct.pack("<IH", 3 + len(params) // 2, function) + params
body = record(0x020C, struct.pack("<hh", 100, 1000))
for i in range(count):
    face = b"Face%06d" % (first + i)
    body += record(0x02FB, struct.pack("<5h8B", -20, 0, 0, 0, 400, *[0] * 8) + face.ljust(32, b"\0"))
    body += record(0x012D, struct.pack("<H", 0))
    body += record(0x0521, struct.pack("<h", 5) + b"Hello\0" + struct.pack("<hh", 50, i % 900))
    body += record(0x01F0, struct.pack("<H", 0))
body += record(0, b"")
words = 9 + len(body) // 2
header = struct.pack("<HHHIHIH", 1, 9, 0x300, words, 1, 38, 0)
open(path, "wb").write(header + body)
PY
  }
  # dump --rows of a run-length bitmap of 8192 x 8192 pixels, each row an end of line alone: its
  # rows go out as they come, 128 MiB of them in hex, within 48 MiB.
  python3 - "$scratch/rle.wmf" <<'PY'
import struct, sys
side = 8192
dib = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, 2, 0, 0, 2, 0)
dib += bytes([0, 0, 0, 0, 255, 255, 255, 0]) + bytes([0, 0]) * side + bytes([0, 1])
params = struct.pack("<IH8h", 0x00CC0020, 0, side, side, 0, 0, 100, 100, 0, 0) + dib
body = struct.pack("<IHhh", 5, 0x020C, 100, 100)
body += struct.pack("<IH", 3 + len(params) // 2, 0x0F43) + params + struct.pack("<IH", 3, 0)
header = struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, 0, len(params) // 2 + 3, 0)
open(sys.argv[1], "wb").write(header + body)
PY
  rle=$(python3 -c 'import resource, subprocess, sys
with open(sys.argv[2], "wb") as out:
    if subprocess.run([sys.argv[1], "dump", "--rows", sys.argv[3]], stdout=out).returncode == 0:
        print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$cli" "$scratch/rle.jsonl" "$scratch/rle.wmf")
  [ -n "$rle" ] || fail "dump --rows of the run-length bitmap failed"
  [ "$rle" -le $((48 * 1024)) ] || fail "dump --rows of 8192 x 8192 pixels took $rle KiB"
  grep -q '"rowsDelivered":8192,.*"rows":\["0000' "$scratch/rle.jsonl" \
    || fail "dump --rows of the run-length bitmap: $(head -c 300 "$scratch/rle.jsonl")"
  rm -f "$scratch/rle.jsonl"
  faces 100 "$scratch/faces100.wmf"
  faces 3000 "$scratch/faces3000.wmf"
  for format in png svg; do
    few=$(peak_kib "$cli" render "$scratch/faces100.wmf" -o "$scratch/faces.$format")
    many=$(peak_kib "$cli" render "$scratch/faces3000.wmf" -o "$scratch/faces.$format")
    [ -n "$few" ] && [ -n "$many" ] || fail "faces to $format failed"
    [ "$many" -le $((few + 8192)) ] \
      || fail "3,000 faces to $format took $many KiB at most, a hundred $few KiB"
  done
  # Sixty files of 50 faces each, one after another in one process: the font map is the
  # process's, and what it keeps of their 3,000 faces is let go as they come, as within a file.
  batch=()
  for i in $(seq 60); do
    faces 50 "$scratch/faces-$i.wmf" $((i * 50))
    batch+=("$scratch/faces-$i.wmf")
  done
  few=$(peak_kib "$cli" render "$scratch/faces100.wmf" -o "$scratch/faces.png")
  many=$(peak_kib "$cli" render "${batch[@]}" -j 1 -o "$scratch/faces-out")
  [ -n "$few" ] && [ -n "$many" ] || fail "a batch of faces failed"
  [ "$many" -le $((few + 8192)) ] \
    || fail "60 files of 50 faces took $many KiB at most, one of 100 faces $few KiB"
fi
# Options in getopt_long forms: long with = or a separate value, and the short letters; each
# form gives the same PNG as the others.
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
while IFS='|' read -r want args; do
  rm -f "$scratch/form.png"
  # shellcheck disable=SC2086
  "$cli" render "$samples/shapes-placeable.wmf" $args 2>"$scratch/log" \
    || fail "render $args: $(cat "$scratch/log")"
  [ "$(png_size "$scratch/form.png")" = "$want" ] || fail "render $args: $(png_size "$scratch/form.png")"
done <<EOF2
192 144|--dpi=48 -o $scratch/form.png
192 144|--dpi 48 --output=$scratch/form.png
192 144|-d 48 -o$scratch/form.png
100 75|--width=100 -o $scratch/form.png
100 75|-w 100 -o $scratch/form.png
200 150|-H 150 -o $scratch/form.png
200 150|--height=150 -j 1 --strict --bounds=frame -o $scratch/form.png
200 150|--height=150 --hairlines=pixel -o $scratch/form.png
EOF2
"$cli" render "$samples/shapes.wmf" "$samples/text.wmf" -f svg -o "$scratch/svgs" 2>/dev/null \
  && [ -s "$scratch/svgs/shapes.svg" ] && [ -s "$scratch/svgs/text.svg" ] || fail "-f svg"

# --help on the tool and on every command: usage on stdout, status 0.
for command in "" info dump render; do
  for help in --help -h; do
    # shellcheck disable=SC2086
    text=$("$cli" $command $help 2>/dev/null) || fail "wmfsrc $command $help: status $?"
    [[ "$text" == usage:\ wmfsrc\ $command* ]] || fail "wmfsrc $command $help: $text"
  done
done
"$cli" render --help | grep -q -- "-H, --height" || fail "render --help lists no options"

# A bad value is named with what would do, status 2 and nothing written.
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  "$cli" render "$samples/shapes.wmf" -o "$scratch/bad-value.png" $args 2>"$scratch/log"
  status=$?
  [ "$status" -eq 2 ] || fail "$args: status $status, want 2"
  [ "$(cat "$scratch/log")" = "wmfsrc render: $want" ] || fail "$args: $(cat "$scratch/log")"
  [ ! -e "$scratch/bad-value.png" ] || fail "$args: an output was written"
done <<'EOF2'
--dpi 0|--dpi: 0 is not a resolution; give 1 to 9600
-d 12000|--dpi: 12000 is not a resolution; give 1 to 9600
--dpi=ninety|--dpi: ninety is not a resolution; give 1 to 9600
--width 0|--width: 0 is not a width in pixels; give 1 to 32767
-w 10.5|--width: 10.5 is not a width in pixels; give 1 to 32767
-H 40000|--height: 40000 is not a height in pixels; give 1 to 32767
-j 0|-j: 0 is not a number of workers; give 1 to 1024
--jobs=many|-j: many is not a number of workers; give 1 to 1024
--max-memory 12X|--max-memory: 12X is not a memory size; give 1K or more, a number of bytes with K, M or G
--format gif|--format: gif is not a format; give png, svg or pdf
-f PNG|--format: PNG is not a format; give png, svg or pdf
--bounds=page|--bounds: page is not a frame; give frame or objects
--hairlines thick|--hairlines: thick is not a line rule; give exact or pixel
--background red|--background: red is not a colour; give #RRGGBB, white, black or none
--background=#12345|--background: #12345 is not a colour; give #RRGGBB, white, black or none
EOF2
# - is standard input, from a pipe as well as a file, in every command, and named - in messages;
# -o - writes the image to standard output, by --format. Their scratch files go into TMPDIR
# and are gone afterwards.
mkdir "$scratch/tmp"
export TMPDIR=$scratch/tmp
piped=$(cat "$samples/shapes.wmf" | "$cli" dump -) || fail "dump - from a pipe"
[ "$piped" = "$one" ] || fail "dump - differs from dump of the file"
"$cli" info - <"$samples/shapes.wmf" | grep -q '^-: metafile, version 0x0300' || fail "info -"
echo "not a metafile" | "$cli" dump - 2>"$scratch/log" >/dev/null
[ "$(cat "$scratch/log")" = "wmfsrc: -: not a Windows Metafile" ] || fail "dump -: $(cat "$scratch/log")"
cat "$samples/shapes.wmf" | "$cli" render - -o - 2>/dev/null >"$scratch/piped.png" || fail "render - -o -"
[ "$(head -c 8 "$scratch/piped.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] \
  || fail "-o - gave no PNG"
"$cli" render "$samples/shapes.wmf" -o "$scratch/direct.png" 2>/dev/null
cmp -s "$scratch/piped.png" "$scratch/direct.png" || fail "-o - differs from the file"
"$cli" render "$samples/shapes.wmf" -o - --format=svg 2>/dev/null | grep -q '<svg' || fail "-o - svg"
cat "$samples/text.wmf" | "$cli" render "$samples/shapes.wmf" - -o "$scratch/mixed" 2>/dev/null \
  && [ -s "$scratch/mixed/shapes.png" ] && [ -s "$scratch/mixed/stdin.png" ] || fail "- in a batch"
[ -z "$(ls -A "$TMPDIR")" ] || fail "scratch files left: $(ls "$TMPDIR")"
unset TMPDIR

# Arguments that cannot go together: status 2, a message that says why, nothing written.
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  "$cli" render $args 2>"$scratch/log" </dev/null >/dev/null
  status=$?
  [ "$status" -eq 2 ] || fail "render $args: status $status, want 2"
  grep -qF "$want" "$scratch/log" || fail "render $args: $(cat "$scratch/log")"
done <<EOF2
$samples/shapes.wmf $samples/text.wmf -o $scratch/two.png|$scratch/two.png: several inputs need a folder for -o
$samples/shapes.wmf $samples/text.wmf -o -|several inputs cannot all go to standard output
- - -o $scratch/twice|standard input (-) can be read only once
$samples/shapes.wmf -o $scratch/x.txt|name the output .png, .svg or .pdf, or a folder
EOF2
[ ! -e "$scratch/two.png" ] || fail "a folder named two.png"

# A render ended by SIGTERM or SIGINT leaves no temporary file beside its output (a background
# job starts with SIGINT ignored: env gives it back its default).
printf "$header" > "$scratch/slow.wmf"
printf "$rect%.0s" $(seq 20000) >> "$scratch/slow.wmf"
printf "$end" >> "$scratch/slow.wmf"
for signal in TERM INT; do
  mkdir -p "$scratch/signal-$signal"
  env --default-signal=INT \
    "$cli" render "$scratch/slow.wmf" -o "$scratch/signal-$signal/slow.png" --width 8000 \
    2>/dev/null &
  render=$!
  for _ in $(seq 200); do
    compgen -G "$scratch/signal-$signal/slow.png.tmp*" >/dev/null && break
    sleep 0.01
  done
  compgen -G "$scratch/signal-$signal/slow.png.tmp*" >/dev/null || fail "$signal: no temporary file"
  kill -"$signal" "$render"
  wait "$render"
  status=$?
  [ "$status" -gt 128 ] || fail "$signal: the render ended with $status, not by the signal"
  [ -z "$(ls -A "$scratch/signal-$signal")" ] || fail "$signal: left $(ls "$scratch/signal-$signal")"
done

# --background: the corner of shapes.wmf is the page, which is the colour given, or transparent.
while IFS='|' read -r args want; do
  # shellcheck disable=SC2086
  "$cli" render "$samples/shapes.wmf" -o "$scratch/background.png" $args 2>/dev/null \
    || fail "render $args"
  got=$(convert "$scratch/background.png" -format '%[pixel:p{0,0}]' info:)
  [ "$got" = "$want" ] || fail "render $args: the corner is $got, want $want"
done <<'EOF2'
|srgb(255,255,255)
--background none|srgba(0,0,0,0)
--background=black|srgb(0,0,0)
--background #FF8000|srgb(255,128,0)
EOF2
# An SVG is painted as a PNG is; a PDF's page stays white.
page_rects() { "$cli" render "$samples/shapes.wmf" -o - -f svg "$@" 2>/dev/null | grep -c '<rect x="0" y="0"'; }
[ "$(page_rects --background none)" -eq $(($(page_rects) - 1)) ] || fail "svg: the page was painted"
"$cli" render "$samples/shapes.wmf" -o - -f svg --background '#ff0000' 2>/dev/null \
  | grep -q '<rect x="0" y="0" width="[0-9]*" height="[0-9]*" fill="#ff0000"/>' \
  || fail "svg: no red page"
"$cli" render "$samples/shapes.wmf" -o "$scratch/background.pdf" --background none 2>/dev/null \
  || fail "pdf with --background none"

# Unknown options and a missing value are usage errors in every command.
for args in "render --frobnicate x.wmf -o y.png" "render x.wmf -o" "dump --frobnicate x.wmf" \
            "info --frobnicate x.wmf" "dump" "render x.wmf"; do
  # shellcheck disable=SC2086
  "$cli" $args >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "wmfsrc $args: status $status, want 2"
done
# Files the plug-in refuses are named for what their own bytes show.
mkdir "$scratch/folder.wmf"
: > "$scratch/empty.wmf"
{ printf '\x01\x00\x00\x00\x6c\x00\x00\x00'; head -c 32 /dev/zero; printf ' EMF'; head -c 64 /dev/zero; } \
  > "$scratch/enhanced.wmf"
eps() {  # metafile offset, metafile length
  printf "\xc5\xd0\xd3\xc6\x1e\x00\x00\x00\x00\x00\x00\x00$(le16 $1)\x00\x00$(le16 $2)\x00\x00"
  head -c 10 /dev/zero
}
eps 0 40 > "$scratch/eps-offset.eps"
eps 30 0 > "$scratch/eps-length.eps"
eps 30 4000 > "$scratch/eps-past.eps"
# A placeable header whose checksum is off by one, and nothing behind it.
{ placeable 100 100 96 | head -c 20; printf '\x00\x00'; } > "$scratch/checksum.wmf"
while IFS='|' read -r file reason; do
  "$cli" info "$scratch/$file" 2>"$scratch/log" >/dev/null
  status=$?
  [ "$status" -eq 1 ] || fail "$file: status $status, want 1"
  grep -qxF "wmfsrc: $scratch/$file: $reason" "$scratch/log" || fail "$file: $(cat "$scratch/log")"
done <<'CASES'
folder.wmf|is a directory
empty.wmf|is empty
enhanced.wmf|is an EMF file, not a WMF
eps-offset.eps|EPS metafile section: offset 0
eps-length.eps|EPS metafile section: length 0
eps-past.eps|EPS metafile section: offset 30 and length 4000 run past the end of the file (30 bytes)
checksum.wmf|placeable header: checksum does not match
CASES
echo ok
