#!/usr/bin/env bash
# The benchmark suite's smoke test: generates a 64 KiB mix picture, pulls it through the
# plug-in and walks it with the floor; both must succeed and count the same records.
#   smoke_test.sh WMFSRC_GENERATE WMFSRC_PULL SCRATCH_FILE
set -euo pipefail
generate=$1 pull=$2 file=$3

"$generate" mix 64K 1 "$file" >/dev/null
reader=$("$pull" "$file")
floor=$("$pull" --floor "$file")
echo "$reader"
echo "$floor"
records() { sed -n 's/.* records=\([0-9]*\) .*/\1/p' <<<"$1"; }
r=$(records "$reader") f=$(records "$floor")
if [ -z "$r" ] || [ "$r" != "$f" ] || [ "$r" -lt 100 ]; then
  echo "Reader counted ${r:-nothing} records, Floor ${f:-nothing}" >&2
  exit 1
fi
rm -f "$file"
