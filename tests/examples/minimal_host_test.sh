#!/usr/bin/env bash
# Runs the example host over every sample under valgrind: each run must exit 0 with no leak or
# invalid access, and both passes (before and after the rewind) must pull the same objects, at
# least one. Where valgrind is not installed or cannot run the host (a 32-bit host on a machine
# without the 32-bit C library's debugging symbols) the runs are checked without it, and the
# test then reports itself skipped (77), as the leak check did not happen.
set -euo pipefail
host=$1
samples=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

checker=(valgrind -q --leak-check=full --errors-for-leak-kinds=all --error-exitcode=1)
# Without arguments the host prints its usage and exits 2; any other status is valgrind's own.
status=0
command -v valgrind >/dev/null && { valgrind -q "$host" >/dev/null 2>&1 || status=$?; }
if [ "$status" != 2 ]; then
  echo "valgrind cannot run $host here: the samples are read without the leak check"
  checker=()
fi

count=0
for sample in "$samples"/*; do
  out=$("${checker[@]}" "$host" "$sample") || fail "$sample: the example host failed"
  first=$(printf '%s\n' "$out" | sed -n 's/^pass 1: objects \([0-9]*\),.*/\1/p')
  second=$(printf '%s\n' "$out" | sed -n 's/^pass 2: objects \([0-9]*\),.*/\1/p')
  [ -n "$first" ] && [ "$first" -gt 0 ] || fail "$sample: no objects pulled: $out"
  [ "$first" = "$second" ] || fail "$sample: $first objects, then $second after the rewind"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no samples in $samples"
echo "the example host read $count samples${checker:+ cleanly under valgrind}"
[ ${#checker[@]} -gt 0 ] || exit 77
