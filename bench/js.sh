#!/usr/bin/env bash
# The WebAssembly module against the native plug-in, and the viewer's drawing beside the `wmf`
# npm package. Builds what it needs (the native preset's benchmark drivers, the module), generates
# the benchmark's metafiles (deterministic; build/bench-data, never committed), and prints, for
# each file, the median pass of the native Reader (wmfsrc-pull --memory, the pooled host) and of
# the module in Node (bench/js/pull.mjs), in one run, as objects per second and the ratio to
# native. With --peer FOLDER, also draws every metafile under FOLDER in headless Chromium with
# this package and with `wmf` (installed from the npm registry into build/bench-js), and prints
# what each drew without throwing and the time per file; --pictures DIR keeps both drawings.
#
#   bench/js.sh [--size 16M] [--passes 5] [--peer FOLDER [--pictures DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
size=16M
passes=5
peer=""
pictures=""
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    --passes) passes=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    --pictures) pictures=$2; shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
jobs=${JOBS:-$(nproc)}
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target wmfsrc-generate wmfsrc-pull >/dev/null
scripts/build-js.sh >/dev/null
data=build/bench-data
mkdir -p "$data"

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; }
printf '%-9s %9s %14s %14s %14s %14s %14s\n' file objects native/s module/s nofacts/s host/s 'ratio(nofacts)'
for variant in mix vectors text bitmap objtable tiny; do
  file="$data/$variant-$size.wmf"
  [ -f "$file" ] || build/native/bench/wmfsrc-generate "$variant" "$size" 1 "$file" >/dev/null
  native=$(build/native/bench/wmfsrc-pull --memory --passes "$passes" "$file")
  js=$(node bench/js/pull.mjs --passes "$passes" "$file")
  objects=$(echo "$native" | field objects)
  native_s=$(echo "$native" | field median_s)
  module_s=$(echo "$js" | grep '^mode=module ' | field median_s)
  nofacts_s=$(echo "$js" | grep '^mode=module-nofacts ' | field median_s)
  transform_s=$(echo "$js" | grep '^mode=module-nofacts-transform-js ' | field median_s)
  host_s=$(echo "$js" | grep '^mode=host ' | field median_s)
  awk -v f="$variant" -v n="$objects" -v a="$native_s" -v b="$module_s" -v c="$nofacts_s" -v d="$host_s" -v t="$transform_s" \
    'BEGIN { printf "%-9s %9d %14.0f %14.0f %14.0f %14.0f %14.2f   (transform in JS: %.2f x the module)\n", f, n, n / a, n / b, n / c, n / d, c / a, t / c }'
done
echo "native: wmfsrc-pull --memory (pooled reference host); module: the exports alone, with the observer's facts; nofacts: without them;"
echo "host: the JavaScript host's decoded objects with facts; ratio: module without facts over native, in time"

if [ -n "$peer" ]; then
  if [ ! -f build/bench-js/node_modules/wmf/dist/wmf.js ]; then
    mkdir -p build/bench-js
    npm install --prefix build/bench-js --no-save --no-audit --no-fund wmf@1.0.2 >/dev/null
  fi
  node bench/js/peer.mjs --wmf build/bench-js/node_modules/wmf/dist/wmf.js ${pictures:+--pictures "$pictures"} "$peer" | tail -n 3
fi
