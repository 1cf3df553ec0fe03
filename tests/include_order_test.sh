#!/usr/bin/env bash
# Checks the include-order check: over a small tree with the real layer table, each case is one
# source file, and the check must pass or fail naming the file, the line and the rule broken.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/include_order.sh
table=$here/../docs/ARCHITECTURE.md
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# One case a line: the file, its lines (\n between them), and "pass" or what the failure says.
cases=(
  'src/shapes/a.cpp|#include "shapes/box.h"\n#include "objects/selection.h"\n#include "base/reader.h"\n#include "common/cursor.h"\n#include "wmfsrc/host.h"|pass'
  'src/boundary/a.cpp|#include "records/rewind.h"\n#include "text/text_out.h"|pass'
  'src/shapes/a.cpp|#include "shapes/box.h"\n#include "records/dispatch_table.h"|src/shapes/a.cpp:2: includes "records/dispatch_table.h": shapes (layer 3) may include only its own folder and the layers below it, and records is layer 2'
  'src/shapes/a.cpp|#include "text/text_out.h"|src/shapes/a.cpp:1: includes "text/text_out.h": shapes (layer 3) may include only its own folder and the layers below it, and text is layer 3'
  'src/base/a.h|#pragma once\n\n  #  include "state/mapping.h"|src/base/a.h:3: includes "state/mapping.h": base (layer 6)'
  'src/common/a.h|#include "base/context.h"|src/common/a.h:1: includes "base/context.h": common (layer 7)'
  'src/state/a.cpp|#include "mapping.h"|src/state/a.cpp:1: includes "mapping.h", which names no folder'
  'src/state/a.cpp|#include "host/services.h"|src/state/a.cpp:1: includes "host/services.h": folder host is not in the layer table'
  'src/misc/a.cpp|#include "common/arith.h"|src/misc/a.cpp: folder misc is not in the layer table'
)

for entry in "${cases[@]}"; do
  IFS='|' read -r file lines want <<<"$entry"
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/docs" "$scratch/tree/$(dirname "$file")"
  cp "$table" "$scratch/tree/docs/ARCHITECTURE.md"
  printf '%b\n' "$lines" >"$scratch/tree/$file"
  if "$check" "$scratch/tree" >"$scratch/out" 2>&1; then status=pass; else status=fail; fi
  if [ "$want" = pass ]; then
    [ "$status" = pass ] || { echo "FAIL: $file should pass:"; cat "$scratch/out"; failures=$((failures + 1)); }
  elif [ "$status" = pass ] || ! grep -qF "FAIL: $want" "$scratch/out"; then
    echo "FAIL: $file should fail with \"$want\"; the check said:"
    cat "$scratch/out"
    failures=$((failures + 1))
  fi
done

# Without its table the check refuses to pass.
rm -rf "$scratch/tree"
mkdir -p "$scratch/tree/docs" "$scratch/tree/src/state"
echo '# no table' >"$scratch/tree/docs/ARCHITECTURE.md"
echo '#include "common/arith.h"' >"$scratch/tree/src/state/a.cpp"
if "$check" "$scratch/tree" >"$scratch/out" 2>&1 || ! grep -q 'no layer table' "$scratch/out"; then
  echo "FAIL: a document without a layer table should fail the check:"
  cat "$scratch/out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "include order check: ${#cases[@]} cases and the missing table behave"
