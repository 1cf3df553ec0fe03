#!/usr/bin/env bash
# Renders every metafile under the folders with two converters and names each output that differs
# between them, by file and variant, then a count per variant: for a change that must leave
# every picture as it was, or for seeing which pictures a change moved. The variants: PNG at 96
# and 300 dpi, 700 and 1234 wide with pixel hairlines (the first on no background), under a 2 MiB
# budget; SVG plain, with pixel hairlines on no background, under a 64 KiB budget; PDF plain and
# 700 wide; --bounds objects as PNG and SVG; and the dump, the info line and every message (the
# output's own path evened out). A PDF is compared without its /CreationDate.
#
#   scripts/compare-outputs.sh OLD_WMFSRC NEW_WMFSRC OUT FOLDER...
#
# OUT/old and OUT/new keep the outputs; OUT/differences lists what differs.
set -euo pipefail
[ $# -ge 4 ] || { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
old=$1 new=$2 out=$3
shift 3
for bin in "$old" "$new"; do
  [ -x "$bin" ] || { echo "compare-outputs: $bin is not a program" >&2; exit 2; }
done
mkdir -p "$out/old" "$out/new"

variants=(
  "png|"
  "d300.png|--dpi 300"
  "w700.png|--width 700 --hairlines pixel --background none"
  "w1234.png|--width 1234 --hairlines pixel"
  "m2.png|--max-memory 2M"
  "svg|"
  "hp.svg|--hairlines pixel --background none"
  "m64.svg|--max-memory 64K"
  "pdf|"
  "w700.pdf|--width 700"
  "objects.png|--bounds objects"
  "objects.svg|--bounds objects --hairlines pixel"
)

# One input with one converter: every variant, the dump and the info, each with its messages.
render_all() {
  local bin=$1 input=$2 dir=$3 name
  name=$(printf '%s' "$input" | sed 's|^\(\.\./\)*||; s|^\./||' | tr '/' '_')
  for variant in "${variants[@]}"; do
    local suffix=${variant%%|*} options=${variant#*|} file
    file="$dir/$name.$suffix"
    # shellcheck disable=SC2086 # the options are words
    "$bin" render "$input" $options -o "$file" >/dev/null 2>"$file.messages" || true
    sed -i "s|$dir/||g" "$file.messages"
    if [ -f "$file" ] && [ "${suffix##*.}" = pdf ]; then
      grep -av '/CreationDate' "$file" >"$file.bare" || true
      mv "$file.bare" "$file"
    fi
  done
  "$bin" dump --rows "$input" >"$dir/$name.dump" 2>&1 || true
  "$bin" info "$input" >"$dir/$name.info" 2>&1 || true
}
export -f render_all
export variants_text
variants_text=$(printf '%s\n' "${variants[@]}")

mapfile -t inputs < <(find "$@" -type f \( -iname '*.wmf' -o -iname '*.eps' \) | LC_ALL=C sort)
[ ${#inputs[@]} -gt 0 ] || { echo "compare-outputs: no metafiles under $*" >&2; exit 2; }
for side in old new; do
  bin=$old
  [ $side = new ] && bin=$new
  printf '%s\0' "${inputs[@]}" |
    xargs -0 -P "$(nproc)" -I{} bash -c \
      'mapfile -t variants <<<"$variants_text"; render_all "$1" "$2" "$3"' _ "$bin" {} "$out/$side"
done

: >"$out/differences"
(cd "$out/old" && find . -type f | LC_ALL=C sort) | while read -r file; do
  cmp -s "$out/old/$file" "$out/new/$file" || echo "${file#./}" >>"$out/differences"
done
(cd "$out/new" && find . -type f | LC_ALL=C sort) | while read -r file; do
  [ -e "$out/old/$file" ] || echo "${file#./} (new only)" >>"$out/differences"
done
cat "$out/differences"
echo "${#inputs[@]} files; outputs that differ, by variant:"
sed -E 's/ \(new only\)$//; s/.*\.(wmf|eps)\.//I' "$out/differences" | sort | uniq -c
echo "$(wc -l <"$out/differences") differ"
