#!/usr/bin/env bash
# Measures the converter's batch speed in files per second, beside the peers that are installed
# (wmf2gd from libwmf-bin, ImageMagick's convert). Builds what it needs and generates its
# metafiles (deterministic, seed 1) when they are missing or older than the generator.
#
#   bench/convert.sh [--repetitions N] [--width W] [--data DIR] [--build-root DIR]
#   bench/convert.sh --corpus DIR [--width W] [--runs N] [--build-root DIR]
#
# Default: the six generated variants (mix, vectors, text, bitmap, objtable, tiny) at 32 KiB and
# the bundled samples' metafiles, the set listed N times (default 8) as the inputs of one
# `wmfsrc render` into a folder, W pixels wide (default 800), to PNG, SVG and PDF, with -j 1 and
# -j as many as the cores; then wmf2gd (-t png, fitted in W by W) and convert (its own size) on
# the same inputs, one after another and as many at once as the cores (xargs -P), each run of
# a peer stopped after 10 seconds; the peers' lines say how many files they wrote.
#
# --corpus DIR: every *.wmf under DIR that wmf2gd reads, to PNG. wmf2gd's own width for each
# file is taken from its output; the converter renders each file at that width in a loop of one
# invocation per file, as wmf2gd is run, and then all the files in one invocation with -j 1 and
# with -j as many as the cores, at one width for all (W when given, else the median of wmf2gd's
# widths), since one invocation takes one --width. Each of those two batches is run N times
# (default 5) and its fastest run counted, since a batch of small files takes a fraction of a
# second, which other work on the machine can double.
#
# Results and logs go to DIR/bench-results (default build); outputs are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=8
width=""
data=build/bench-data
build_root=build
corpus=""
runs=5
seed=1
variants=(mix vectors text bitmap objtable tiny)

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --repetitions) repetitions=$2; shift 2 ;;
    --width) width=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --build-root) build_root=$2; shift 2 ;;
    --corpus) corpus=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) usage ;;
  esac
done

native_dir=$build_root/native
results=$build_root/bench-results
cores=$(nproc)
mkdir -p "$data" "$results"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --preset native -B "$native_dir" >"$results/configure-convert.log" 2>&1 ||
  { cat "$results/configure-convert.log" >&2; exit 1; }
cmake --build "$native_dir" --target wmfsrc_cli wmfsrc-generate -j "$cores" \
  >"$results/build-convert.log" 2>&1 || { tail -40 "$results/build-convert.log" >&2; exit 1; }
cli=$native_dir/wmfsrc
generator=$native_dir/bench/wmfsrc-generate

# The clock is read by bash itself ($EPOCHREALTIME): date processes around a batch added 1.3 to
# 2 ms to each figure, a thirtieth of a 15-worker batch of small files.
# Seconds from START to END.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
per_second() { awk -v n="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%.1f", n / s; else printf "-" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# One peer's run over a file: the output is numbered, as inputs repeat. A run is stopped after
# peer_limit seconds (convert takes minutes over some files) and counts as not written.
peer_limit=10
gd_one() {
  timeout "$peer_limit" wmf2gd -t png --maxwidth="$width" --maxheight="$width" --maxpect \
    -o "$out/$1.png" "$2" || rm -f "$out/$1.png"
}
im_one() { timeout "$peer_limit" /usr/bin/convert "$2" "$out/$1.png" || rm -f "$out/$1.png"; }
export -f gd_one im_one
export width peer_limit

# Runs the peer on every input into a new folder, one after another (jobs 1) or as many at once
# (xargs -P); prints the seconds taken. A file the peer fails on counts as done.
peer_run() {
  local jobs=$1 peer=$2
  export out=$scratch/$peer-$jobs
  mkdir -p "$out"
  local start
  start=$EPOCHREALTIME
  for i in "${!inputs[@]}"; do printf '%s\0%s\0' "$i" "${inputs[$i]}"; done |
    xargs -0 -n 2 -P "$jobs" bash -c "$peer \"\$1\" \"\$2\" >/dev/null 2>&1 || true" _
  elapsed "$start" "$EPOCHREALTIME"
}

# The peer's line of the table, with the count of files it wrote (of those it was given).
peer_line() {
  local name=$1 peer=$2 count=${#inputs[@]} one all written
  one=$(peer_run 1 "$peer")
  all=$(peer_run "$cores" "$peer")
  written=$(find "$scratch/$peer-1" -name '*.png' -size +0 | wc -l)
  printf '%-22s %6s %10s %10s %8s  (wrote %s)\n' "$name" "$count" "$(per_second "$count" "$one")" \
    "$(per_second "$count" "$all")" "$(ratio "$one" "$all")" "$written"
}

peers() {
  if command -v wmf2gd >/dev/null; then
    peer_line "wmf2gd png" gd_one
  else
    echo "wmf2gd: not installed (apt-get install libwmf-bin)"
  fi
  if [ -x /usr/bin/convert ] && /usr/bin/convert -list format 2>/dev/null | grep -q '^ *WMF'; then
    peer_line "convert png" im_one
  else
    echo "convert: ImageMagick is not installed here, or has no WMF reader"
  fi
}

suite() {
  width=${width:-800}
  local set=()
  for variant in "${variants[@]}"; do
    local file=$data/convert-$variant-32K.wmf
    [ "$file" -nt "$generator" ] || "$generator" "$variant" 32K "$seed" "$file" >&2
    set+=("$file")
  done
  set+=(samples/*.wmf)
  inputs=()
  for _ in $(seq "$repetitions"); do
    inputs+=("${set[@]}")
  done
  local count=${#inputs[@]}
  echo "$count files (${#set[@]} metafiles, $repetitions times), $width pixels wide, $cores cores"
  echo "(f/s: files per second; speedup: -j 1 time over -j $cores time)"
  printf '%-22s %6s %10s %10s %8s\n' tool files "-j 1 f/s" "-j $cores f/s" speedup
  for format in png svg pdf; do
    local seconds=()
    for jobs in 1 "$cores"; do
      local start end
      start=$EPOCHREALTIME
      "$cli" render "${inputs[@]}" -o "$scratch/$format-$jobs" --format "$format" \
        --width "$width" -j "$jobs" 2>"$results/convert-$format-$jobs.log" ||
        echo "wmfsrc render failed: see $results/convert-$format-$jobs.log" >&2
      end=$EPOCHREALTIME
      seconds+=("$(elapsed "$start" "$end")")
    done
    printf '%-22s %6s %10s %10s %8s\n' "wmfsrc render $format" "$count" \
      "$(per_second "$count" "${seconds[0]}")" "$(per_second "$count" "${seconds[1]}")" \
      "$(ratio "${seconds[0]}" "${seconds[1]}")"
  done
  echo "peers, the same files as PNG, one process per file (-j N: xargs -P $cores):"
  peers
}

corpus_run() {
  command -v wmf2gd >/dev/null || { echo "--corpus needs wmf2gd (libwmf-bin)" >&2; exit 1; }
  local files=()
  mapfile -t files < <(find "$corpus" -name '*.wmf' | sort)
  mkdir -p "$scratch/gd" "$scratch/loop"
  # wmf2gd's widths; the files it cannot read are left out of every figure.
  local start end gd n=0 kept=() taken=()
  for file in "${files[@]}"; do
    n=$((n + 1))
    wmf2gd -t png -o "$scratch/gd/$n.png" "$file" >/dev/null 2>&1 || true
  done
  n=0
  for file in "${files[@]}"; do
    n=$((n + 1))
    if [ -s "$scratch/gd/$n.png" ]; then
      kept+=("$file")
      taken+=("$(png_width "$scratch/gd/$n.png")")
    fi
  done
  local count=${#kept[@]}
  echo "$count of ${#files[@]} files under $corpus that wmf2gd reads, $cores cores"
  # wmf2gd's time over exactly the kept files, one after another.
  start=$EPOCHREALTIME
  for i in "${!kept[@]}"; do
    wmf2gd -t png -o "$scratch/gd/k$i.png" "${kept[$i]}" >/dev/null 2>&1 || true
  done
  end=$EPOCHREALTIME
  gd=$(elapsed "$start" "$end")
  start=$EPOCHREALTIME
  for i in "${!kept[@]}"; do
    "$cli" render "${kept[$i]}" --width "${taken[$i]}" -o "$scratch/loop/$i.png" \
      2>>"$results/convert-corpus-loop.log" || true
  done
  local loop
  end=$EPOCHREALTIME
  loop=$(elapsed "$start" "$end")
  local median=$width
  [ -n "$median" ] || median=$(printf '%s\n' "${taken[@]}" | sort -n |
                               awk '{ w[NR] = $1 } END { print w[int((NR + 1) / 2)] }')
  local seconds=()
  for jobs in 1 "$cores"; do
    local best="" run
    for _ in $(seq "$runs"); do
      rm -rf "$scratch/batch-$jobs"
      start=$EPOCHREALTIME
      "$cli" render "${kept[@]}" -o "$scratch/batch-$jobs" --width "$median" -j "$jobs" \
        2>"$results/convert-corpus-$jobs.log" || true
      end=$EPOCHREALTIME
      run=$(elapsed "$start" "$end")
      best=$(awk -v a="$best" -v b="$run" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    seconds+=("$best")
  done
  printf '%-64s %8s %8s\n' run seconds "files/s"
  printf '%-64s %8s %8s\n' "wmf2gd -t png, one process per file" "$gd" "$(per_second "$count" "$gd")"
  printf '%-64s %8s %8s\n' "wmfsrc render, one process per file, wmf2gd's widths" "$loop" \
    "$(per_second "$count" "$loop")"
  printf '%-64s %8s %8s\n' "wmfsrc render -j 1, one invocation, --width $median, best of $runs" \
    "${seconds[0]}" "$(per_second "$count" "${seconds[0]}")"
  printf '%-64s %8s %8s\n' "wmfsrc render -j $cores, one invocation, --width $median, best of $runs" \
    "${seconds[1]}" "$(per_second "$count" "${seconds[1]}")"
  echo "-j 1 over -j $cores: $(ratio "${seconds[0]}" "${seconds[1]}")x;" \
    "per-file loop over wmf2gd: $(ratio "$loop" "$gd")x"
}

if [ -n "$corpus" ]; then
  corpus_run
else
  suite
fi
