#!/usr/bin/env bash
# The benchmark suite's smoke test: generates a 64 KiB mix picture, pulls it through the
# plug-in and walks it with the floor; both must succeed and count the same records. The pull
# through the malloc host must hand out the same objects and rows as through the pooled host.
#   smoke_test.sh WMFSRC_GENERATE WMFSRC_PULL SCRATCH_FILE
set -euo pipefail
generate=$1 pull=$2 file=$3

"$generate" mix 64K 1 "$file" >/dev/null
reader=$("$pull" "$file")
floor=$("$pull" --floor "$file")
plain=$("$pull" --malloc-host "$file")
echo "$reader"
echo "$floor"
echo "$plain"
records() { sed -n 's/.* records=\([0-9]*\) .*/\1/p' <<<"$1"; }
r=$(records "$reader") f=$(records "$floor")
if [ -z "$r" ] || [ "$r" != "$f" ] || [ "$r" -lt 100 ]; then
  echo "Reader counted ${r:-nothing} records, Floor ${f:-nothing}" >&2
  exit 1
fi
pulled() { sed -n 's/.* \(objects=[0-9]* images=[0-9]* rows=[0-9]*\) .*/\1/p' <<<"$1"; }
if [ -z "$(pulled "$reader")" ] || [ "$(pulled "$reader")" != "$(pulled "$plain")" ]; then
  echo "the pooled host pulled $(pulled "$reader"), the malloc host $(pulled "$plain")" >&2
  exit 1
fi
rm -f "$file"
