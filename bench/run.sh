#!/usr/bin/env bash
# Runs the benchmark suite and prints its tables. Builds what it needs, generates the metafiles
# it reads when they are missing or older than the generator (deterministic, seed 1), and
# measures every figure side by side in one run, as ratios or instruction counts, since the
# machine is shared and noisy.
#
#   bench/run.sh [--sizes 1,16,128] [--repetitions N] [--data DIR] [--build-root DIR]
#   bench/run.sh --i386 [--repetitions N] [--data DIR] [--build-root DIR]
#
# Native (the default): the native preset's wmfsrc-bench over mix, vectors, text, bitmap,
# objtable and tiny at each size in MiB; the table gives the medians of N repetitions of the
# Reader (through the pooled reference host), the Reader through the malloc host (a host on
# malloc and free, as most are written) and the Floor (wall time) and their ratios, and, with
# 16 and 128 among the sizes, the Reader's time at 128 MiB over its time at 16 MiB. Then the
# peak resident memory of pulling the 1 MiB and the 128 MiB mix file, the instructions per
# record of Reader and Floor over each 1 MiB file under callgrind through each host, the
# Reader's instructions per byte at 1, 16 and 128 MiB and their ratios, and the host
# allocations per record of each 1 MiB file by the kind of block made.
#
# --i386: the i386 preset's wmfsrc-pull over the 16 MiB files, the median of N passes of each
# pass and stream, and the callgrind counts of the 1 MiB files; when the native build is there
# its driver runs the same measurements in turn, and the ratios native to i386 are printed.
#
# --data DIR holds the metafiles (default build/bench-data, never committed); --build-root DIR
# holds the presets' folders DIR/native and DIR/i386 and the results and logs in
# DIR/bench-results (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

variants=(mix vectors text bitmap objtable tiny)
sizes=1,16,128
repetitions=5
i386=0
data=build/bench-data
build_root=build
seed=1

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --sizes) sizes=$2; shift 2 ;;
    --sizes=*) sizes=${1#*=}; shift ;;
    --repetitions) repetitions=$2; shift 2 ;;
    --repetitions=*) repetitions=${1#*=}; shift ;;
    --data) data=$2; shift 2 ;;
    --data=*) data=${1#*=}; shift ;;
    --build-root) build_root=$2; shift 2 ;;
    --build-root=*) build_root=${1#*=}; shift ;;
    --i386) i386=1; shift ;;
    *) usage ;;
  esac
done
IFS=, read -r -a size_list <<<"$sizes"

native_dir=$build_root/native
i386_dir=$build_root/i386
results=$build_root/bench-results
mkdir -p "$data" "$results"

# The measuring tools; the suite is not part of CI, so they are installed here, not by
# scripts/bootstrap.sh.
need_package() {
  local command=$1 package=$2
  command -v "$command" >/dev/null && return
  echo "installing $package" >&2
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -qq "$package" >/dev/null 2>&1 ||
    { $sudo apt-get update -qq && $sudo apt-get install -y -qq "$package" >/dev/null; }
}

# Configures the preset in its folder (again, so that a folder made before these targets
# existed learns them), then builds the given targets.
build() {
  local preset=$1 dir=$2
  shift 2
  cmake --preset "$preset" -B "$dir" >"$results/configure-$preset.log" 2>&1 ||
    { cat "$results/configure-$preset.log" >&2; exit 1; }
  cmake --build "$dir" --target "$@" -j "$(nproc)" >"$results/build-$preset.log" 2>&1 ||
    { tail -40 "$results/build-$preset.log" >&2; exit 1; }
}

file_of() { echo "$data/$1-${2}M.wmf"; }

# Writes the file unless it is there and newer than the generator that would write it, so that a
# changed generator never leaves its old output to be measured.
generate() {
  local generator=$1 variant=$2 size=$3
  local file
  file=$(file_of "$variant" "$size")
  [ "$file" -nt "$generator" ] || "$generator" "$variant" "${size}M" "$seed" "$file" >&2
}

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2"; }

# Instructions of one pass under callgrind, counted inside the pass function alone; prints
# "RECORDS INSTRUCTIONS". mode is reader, malloc (the Reader through the malloc host) or floor.
callgrind_count() {
  local pull=$1 mode=$2 file=$3
  local out line pass=readerPass flag=""
  [ "$mode" = floor ] && { pass=floorPass; flag=--floor; }
  [ "$mode" = malloc ] && flag=--malloc-host
  out=$(mktemp)
  line=$(valgrind --tool=callgrind --callgrind-out-file="$out" \
           --toggle-collect="wmfbench::$pass*" "$pull" $flag "$file" 2>/dev/null)
  echo "$(field records "$line") $(sed -n 's/^summary: //p' "$out")"
  rm -f "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

# ---- Native --------------------------------------------------------------------------------

native() {
  build native "$native_dir" wmfsrc-bench wmfsrc-pull wmfsrc-generate
  local bench=$native_dir/bench/wmfsrc-bench pull=$native_dir/bench/wmfsrc-pull
  local generator=$native_dir/bench/wmfsrc-generate
  [ -x "$bench" ] || { echo "no wmfsrc-bench: is Google Benchmark installed?" >&2; exit 1; }

  local files=() names=()
  for size in "${size_list[@]}"; do
    for variant in "${variants[@]}"; do
      generate "$generator" "$variant" "$size"
      files+=("$(file_of "$variant" "$size")")
      names+=("$variant-${size}M")
    done
  done

  # The 1 MiB files for callgrind and the 128 MiB mix for peak memory, whatever the sizes.
  for variant in "${variants[@]}"; do
    generate "$generator" "$variant" 1
  done
  generate "$generator" mix 128

  local json=$results/native-bench.json
  echo "running wmfsrc-bench, $repetitions repetitions (log: $results/native-bench.log)" >&2
  "$bench" --files="$(IFS=,; echo "${files[*]}")" --benchmark_filter='^(Reader|MallocReader|Floor)/' \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json >"$results/native-bench.log" 2>&1
  echo
  echo "Reader and Floor, native, medians of $repetitions repetitions (wall time)"
  python3 - "$json" "${names[@]}" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
medians = {}
for run in runs:
    if run.get("aggregate_name") == "median":
        kind, name, stream = run["run_name"].split("/")[:3]
        medians[(kind, name, stream)] = run
print(f"{'file':<14} {'stream':<7} {'Reader MB/s':>11} {'Floor MB/s':>10} {'Reader/Floor':>12}"
      f" {'Reader Mrec/s':>13} {'Reader Mobj/s':>13} {'Malloc MB/s':>11} {'Malloc/Floor':>12}")
for name in sys.argv[2:]:
    for stream in ("memory", "file"):
        reader = medians.get(("Reader", name, stream))
        plain = medians.get(("MallocReader", name, stream))
        floor = medians.get(("Floor", name, stream))
        if not reader or not plain or not floor:
            print(f"{name:<14} {stream:<7} {'failed':>11}")
            continue
        print(f"{name:<14} {stream:<7} {reader['bytes_per_second'] / 1e6:>11.1f}"
              f" {floor['bytes_per_second'] / 1e6:>10.1f}"
              f" {reader['real_time'] / floor['real_time']:>12.2f}"
              f" {reader['records/s'] / 1e6:>13.3g} {reader['objects/s'] / 1e6:>13.3g}"
              f" {plain['bytes_per_second'] / 1e6:>11.1f}"
              f" {plain['real_time'] / floor['real_time']:>12.2f}")
variants = list(dict.fromkeys(name.rsplit("-", 1)[0] for name in sys.argv[2:]))
pairs = [(v, s, medians.get(("Reader", f"{v}-16M", s)), medians.get(("Reader", f"{v}-128M", s)))
         for v in variants for s in ("memory", "file")]
pairs = [p for p in pairs if p[2] and p[3]]
if pairs:
    print()
    print("Reader wall time, 128 MiB over 16 MiB (8 for a linear reader)")
    print(f"{'variant':<10} {'stream':<7} {'128M/16M':>9}")
    for variant, stream, small, big in pairs:
        print(f"{variant:<10} {stream:<7} {big['real_time'] / small['real_time']:>9.2f}")
EOF

  need_package /usr/bin/time time
  local small big
  small=$(/usr/bin/time -f %M "$pull" "$(file_of mix 1)" 2>&1 >/dev/null | tail -1)
  big=$(/usr/bin/time -f %M "$pull" "$(file_of mix 128)" 2>&1 >/dev/null | tail -1)
  echo
  echo "Peak resident memory of wmfsrc-pull (Reader, file stream)"
  printf '%-14s %8s KiB\n' mix-1M "$small" mix-128M "$big"
  printf '%-14s %8s KiB\n' difference "$((big - small))"

  need_package valgrind valgrind
  echo
  echo "Instructions per record under callgrind, one pass over each 1 MiB file (file stream);"
  echo "Reader through the pooled host, Malloc the Reader through the malloc host"
  printf '%-14s %8s %12s %12s %12s %12s %12s\n' file records Reader Floor Reader/Floor Malloc \
    Malloc/Floor
  : >"$results/native-callgrind.txt"
  for variant in "${variants[@]}"; do
    local file reader floor plain
    file=$(file_of "$variant" 1)
    read -r records reader <<<"$(callgrind_count "$pull" reader "$file")"
    read -r _ floor <<<"$(callgrind_count "$pull" floor "$file")"
    read -r _ plain <<<"$(callgrind_count "$pull" malloc "$file")"
    echo "$variant $records $reader $floor $plain" >>"$results/native-callgrind.txt"
    printf '%-14s %8s %12.1f %12.1f %12s %12.1f %12s\n' "$variant-1M" "$records" \
      "$(ratio "$reader" "$records")" "$(ratio "$floor" "$records")" \
      "$(ratio "$reader" "$floor")" "$(ratio "$plain" "$records")" "$(ratio "$plain" "$floor")"
  done

  echo
  # objtable's 1 MiB file is half creations (it has no room for 60,000 objects and their
  # selections), its larger files nearly all selections; for it the 128M/16M ratio is the one
  # that compares like with like.
  echo "Reader instructions per byte under callgrind at 1, 16 and 128 MiB (ratios 1.00 when linear)"
  printf '%-10s %9s %9s %9s %8s %9s\n' variant 1M 16M 128M 16M/1M 128M/16M
  for variant in "${variants[@]}"; do
    local per_byte=()
    for size in 1 16 128; do
      generate "$generator" "$variant" "$size"
      local file count
      file=$(file_of "$variant" "$size")
      read -r _ count <<<"$(callgrind_count "$pull" reader "$file")"
      per_byte+=("$(awk -v a="$count" -v b="$(stat -c %s "$file")" \
                    'BEGIN { printf "%.4f", a / b }')")
    done
    printf '%-10s %9.2f %9.2f %9.2f %8s %9s\n' "$variant" "${per_byte[@]}" \
      "$(awk -v a="${per_byte[1]}" -v b="${per_byte[0]}" 'BEGIN { printf "%.3f", a / b }')" \
      "$(awk -v a="${per_byte[2]}" -v b="${per_byte[1]}" 'BEGIN { printf "%.3f", a / b }')"
  done

  echo
  echo "Host allocations per record, one Reader pass over each 1 MiB file (tracking host)"
  printf '%-14s %8s %11s %8s %8s %8s %8s %8s\n' file records allocations objects memory \
    points colours queues
  for variant in "${variants[@]}"; do
    local line records
    line=$("$pull" --count-allocations "$(file_of "$variant" 1)")
    records=$(field records "$line")
    printf '%-14s %8s %11s %8s %8s %8s %8s %8s\n' "$variant-1M" "$records" \
      "$(ratio "$(field allocations "$line")" "$records")" \
      "$(ratio "$(field made_objects "$line")" "$records")" \
      "$(ratio "$(field made_memory "$line")" "$records")" \
      "$(ratio "$(field made_point_lists "$line")" "$records")" \
      "$(ratio "$(field made_colour_tables "$line")" "$records")" \
      "$(ratio "$(field made_queues "$line")" "$records")"
  done
}

# ---- i386 ----------------------------------------------------------------------------------

i386_run() {
  build i386 "$i386_dir" wmfsrc-pull wmfsrc-generate
  local pull32=$i386_dir/bench/wmfsrc-pull pull64=$native_dir/bench/wmfsrc-pull
  local generator=$i386_dir/bench/wmfsrc-generate
  # The native driver, kept current when its build is there, measures the same in turn.
  if [ -f "$native_dir/CMakeCache.txt" ]; then
    build native "$native_dir" wmfsrc-pull
  else
    pull64=""
  fi

  for variant in "${variants[@]}"; do
    generate "$generator" "$variant" 16
    generate "$generator" "$variant" 1
  done

  echo "Reader and Floor through wmfsrc-pull over the 16 MiB files, medians of $repetitions passes"
  if [ -n "$pull64" ]; then
    printf '%-14s %-7s %-7s %10s %11s %14s\n' \
      file stream pass "i386 MB/s" "native MB/s" "i386/native"
  else
    printf '%-14s %-7s %-7s %10s\n' file stream pass "i386 MB/s"
  fi
  for variant in "${variants[@]}"; do
    local file
    file=$(file_of "$variant" 16)
    for stream in memory file; do
      for pass in reader floor; do
        local flags=(--passes "$repetitions")
        [ "$stream" = memory ] && flags+=(--memory)
        [ "$pass" = floor ] && flags+=(--floor)
        local line32 mb32
        line32=$("$pull32" "${flags[@]}" "$file")
        mb32=$(field mb_per_s "$line32")
        if [ -n "$pull64" ]; then
          local line64 mb64
          line64=$("$pull64" "${flags[@]}" "$file")
          mb64=$(field mb_per_s "$line64")
          # Time on i386 over time on x86-64.
          printf '%-14s %-7s %-7s %10s %11s %14s\n' "$variant-16M" "$stream" "$pass" "$mb32" \
            "$mb64" "$(ratio "$mb64" "$mb32")"
        else
          printf '%-14s %-7s %-7s %10s\n' "$variant-16M" "$stream" "$pass" "$mb32"
        fi
      done
    done
  done

  need_package valgrind valgrind
  echo
  echo "Instructions per record under callgrind, one pass over each 1 MiB file (file stream)"
  if [ -n "$pull64" ]; then
    printf '%-14s %8s %12s %12s %13s %14s %13s\n' file records "i386 Reader" "i386 Floor" \
      "Reader/Floor" "Reader i386/64" "Floor i386/64"
  else
    printf '%-14s %8s %12s %12s %13s\n' file records "i386 Reader" "i386 Floor" Reader/Floor
  fi
  for variant in "${variants[@]}"; do
    local file records reader floor
    file=$(file_of "$variant" 1)
    read -r records reader <<<"$(callgrind_count "$pull32" reader "$file")"
    read -r _ floor <<<"$(callgrind_count "$pull32" floor "$file")"
    if [ -n "$pull64" ]; then
      local reader64 floor64
      read -r _ reader64 <<<"$(callgrind_count "$pull64" reader "$file")"
      read -r _ floor64 <<<"$(callgrind_count "$pull64" floor "$file")"
      printf '%-14s %8s %12.1f %12.1f %13s %14s %13s\n' "$variant-1M" "$records" \
        "$(ratio "$reader" "$records")" "$(ratio "$floor" "$records")" \
        "$(ratio "$reader" "$floor")" "$(ratio "$reader" "$reader64")" \
        "$(ratio "$floor" "$floor64")"
    else
      printf '%-14s %8s %12.1f %12.1f %13s\n' "$variant-1M" "$records" \
        "$(ratio "$reader" "$records")" "$(ratio "$floor" "$records")" "$(ratio "$reader" "$floor")"
    fi
  done
}

if [ "$i386" -eq 1 ]; then
  i386_run
else
  native
fi
