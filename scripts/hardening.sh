#!/usr/bin/env bash
# The hardening checks CI runs after the tests: the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, two sources pulled from two threads under ThreadSanitizer, then
# each fuzz target for a bounded time from the seed corpus, on x86-64 and on i386. Any finding fails. FUZZ_SECONDS sets the time per target (default 60).
# Its tools come with scripts/bootstrap.sh --fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
seconds=${FUZZ_SECONDS:-60}

echo "== asan"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" ctest --preset asan -j "$jobs"

# Only the threads test is built with ThreadSanitizer: it is the one that shares a process
# between sources.
echo "== tsan"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for preset in fuzz fuzz-i386; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  for target in metafile dib region; do
    # New inputs go to a scratch copy: the committed corpus stays as it is.
    work="$scratch/$preset-$target"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp tests/corpus/"$target"/* "$work/corpus/"
    echo "-- fuzz_$target for ${seconds}s"
    if ! "build/$preset/tests/fuzz/fuzz_$target" -max_total_time="$seconds" \
        -dict=tests/fuzz/wmf.dict -max_len=65536 -timeout=20 -rss_limit_mb=2560 \
        -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" \
        >"$work/log" 2>&1; then
      tail -n 60 "$work/log"
      echo "FAIL: fuzz_$target ($preset) found a fault; its input:"
      ls -l "$work/artifacts"
      for f in "$work/artifacts"/*; do xxd "$f" | head -n 40; done
      exit 1
    fi
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/log" | tail -n 2
  done
done
echo "hardening: passed"
