#!/usr/bin/env bash
# Runs an example host over the pictures of tests/examples/pictures, whose records the plug-in
# cannot all handle: after each null the host calls on, and gets what lies behind the failed
# record, up to GO_END; after a record shorter than its own header the next call ends the
# picture; at the 16th null in a row the host gives up and exits 1. Both passes must say the
# same, and a host that reports leaks must report none.
#
#   after_null_test.sh PICTURES COMMAND...    COMMAND FILE runs the host on FILE
set -euo pipefail
pictures=$1
shift
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# One case a line: the picture, the objects before GO_END, the nulls, whether the picture
# ended (GO_END) or the host gave up, and the exit status.
cases=(
  'one-failed-record.wmf|3|1|ended|0'
  'fifteen-failed-records.wmf|3|15|ended|0'
  'sixteen-failed-records.wmf|2|16|gave up|1'
  'undersized-record.wmf|2|1|ended|0'
)
for case in "${cases[@]}"; do
  IFS='|' read -r picture objects nulls end want_status <<<"$case"
  status=0
  out=$("$@" "$pictures/$picture" | tr -d '\r') || status=$?
  [ "$status" = "$want_status" ] || fail "$picture: exit status $status, not $want_status: $out"
  ending=""
  [ "$end" = ended ] || ending=", ended early"
  for pass in 1 2; do
    summary=$(printf '%s\n' "$out" | grep "^pass $pass: " || true)
    want="^pass $pass: objects $objects, (image rows [0-9]+, )?nulls $nulls$ending\$"
    [[ $summary =~ $want ]] || fail "$picture: pass $pass says '$summary', not objects $objects, nulls $nulls$ending"
  done
  if grep -q '^leak report:' <<<"$out"; then
    grep -qx 'leak report: clean' <<<"$out" || fail "$picture: $(grep '^leak report:' <<<"$out")"
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "the example host called on after the nulls of ${#cases[@]} pictures"
