#!/usr/bin/env bash
# Runs an example host that loads the plug-in at run time (the Windows one under Wine, the
# dlopen one with the plug-in's path) over every sample: each run must exit 0 with a clean leak
# report, and both passes (before and after the rewind) must name the same objects, at least
# one, ending with GO_END.
#
#   loading_host_test.sh SAMPLES COMMAND...    COMMAND FILE runs the host on FILE
set -euo pipefail
samples=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }

count=0
for sample in "$samples"/*; do
  out=$("$@" "$sample" | tr -d '\r') || fail "$sample: the example host failed: $out"
  first=$(printf '%s\n' "$out" | sed -n '/^pass 1$/,/^pass 2$/p' | sed -n 's/^  //p')
  second=$(printf '%s\n' "$out" | sed -n '/^pass 2$/,$p' | sed -n 's/^  //p')
  [ "$(printf '%s\n' "$first" | tail -1)" = GO_END ] || fail "$sample: pass 1 did not end: $out"
  [ "$(printf '%s\n' "$first" | wc -l)" -gt 1 ] || fail "$sample: no objects before GO_END"
  [ "$first" = "$second" ] || fail "$sample: the rewind gave other objects: $out"
  [ "$(printf '%s\n' "$out" | tail -1)" = "leak report: clean" ] || fail "$sample: $out"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no samples in $samples"
echo "the example host read $count samples with a clean leak report"
