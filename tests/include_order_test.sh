#!/usr/bin/env bash
# Checks the include-order check: over a small tree with the real layer tables, each case is one
# source file, of the plug-in or of the converter, and the check must pass or fail naming the
# file, the line and the rule broken.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/include_order.sh
table=$here/../docs/ARCHITECTURE.md
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A fresh tree with the real document and a source in each of the two trees, which pass, so
# that the check has both trees to read.
new_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/docs" "$scratch/tree/src/common" "$scratch/tree/tools/wmfsrc/source"
  cp "$table" "$scratch/tree/docs/ARCHITECTURE.md"
  echo '#pragma once' >"$scratch/tree/src/common/seed.h"
  echo '#pragma once' >"$scratch/tree/tools/wmfsrc/source/seed.h"
}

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
  'src/state/a.cpp|#include "draw/page.h"|src/state/a.cpp:1: includes "draw/page.h": folder draw is not in the layer table'
  'tools/wmfsrc/svg/a.cpp|#include "svg/svg_writer.h"\n#include "draw/page.h"\n#include "source/pull.h"\n#include "host/services.h"\n#include "wmfsrc/host.h"|pass'
  'tools/wmfsrc/app/a.cpp|#include "convert/render_file.h"\n#include "cairo/cairo_backend.h"\n#include "svg/svg_writer.h"\n#include "source/input.h"|pass'
  'tools/wmfsrc/draw/a.cpp|#include <cairo.h>\n#include "source/scratch_files.h"|pass'
  'tools/wmfsrc/svg/a.cpp|#include "draw/page.h"\n#include "cairo/cairo_backend.h"|tools/wmfsrc/svg/a.cpp:2: includes "cairo/cairo_backend.h": svg (layer 3) may include only its own folder and the layers below it, and cairo is layer 3'
  'tools/wmfsrc/cairo/a.cpp|#include "svg/svg_writer.h"|tools/wmfsrc/cairo/a.cpp:1: includes "svg/svg_writer.h": cairo (layer 3) may include only its own folder and the layers below it, and svg is layer 3'
  'tools/wmfsrc/draw/a.h|#pragma once\n#include "convert/render_file.h"|tools/wmfsrc/draw/a.h:2: includes "convert/render_file.h": draw (layer 4) may include only its own folder and the layers below it, and convert is layer 2'
  'tools/wmfsrc/draw/a.cpp|#include "draw/page.h"\n#include "svg/svg_writer.h"|tools/wmfsrc/draw/a.cpp:2: includes "svg/svg_writer.h": draw (layer 4) may include only its own folder and the layers below it, and svg is layer 3'
  'tools/wmfsrc/source/a.cpp|#include "host/streams.h"\n#include "draw/bitmaps.h"|tools/wmfsrc/source/a.cpp:2: includes "draw/bitmaps.h": source (layer 5) may include only its own folder and the layers below it, and draw is layer 4'
  'tools/wmfsrc/source/a.cpp|#include "pull.h"|tools/wmfsrc/source/a.cpp:1: includes "pull.h", which names no folder'
  'tools/wmfsrc/convert/a.cpp|#include "render/extent.h"|tools/wmfsrc/convert/a.cpp:1: includes "render/extent.h": folder render is not in the converter layer table'
  'tools/wmfsrc/draw/a.cpp|#include "common/cursor.h"|tools/wmfsrc/draw/a.cpp:1: includes "common/cursor.h": folder common is not in the converter layer table'
  'tools/wmfsrc/misc/a.cpp|#include "source/pull.h"|tools/wmfsrc/misc/a.cpp: folder misc is not in the converter layer table'
)

for entry in "${cases[@]}"; do
  IFS='|' read -r file lines want <<<"$entry"
  new_tree
  mkdir -p "$scratch/tree/$(dirname "$file")"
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

# Without either table the check refuses to pass, also over sources without a line.
new_tree
echo '# no table' >"$scratch/tree/docs/ARCHITECTURE.md"
: >"$scratch/tree/src/common/seed.h"
: >"$scratch/tree/tools/wmfsrc/source/seed.h"
if "$check" "$scratch/tree" >"$scratch/out" 2>&1 || ! grep -q 'no layer table' "$scratch/out"; then
  echo "FAIL: a document without a layer table should fail the check:"
  cat "$scratch/out"
  failures=$((failures + 1))
fi
new_tree
sed '/<!-- converter layer table -->/,/<!-- end of converter layer table -->/d' "$table" \
  >"$scratch/tree/docs/ARCHITECTURE.md"
if "$check" "$scratch/tree" >"$scratch/out" 2>&1 || ! grep -q 'no converter layer table' "$scratch/out"; then
  echo "FAIL: a document without the converter layer table should fail the check:"
  cat "$scratch/out"
  failures=$((failures + 1))
fi

# A failure in the plug-in does not stop the converter's check.
new_tree
echo '#include "records/rewind.h"' >"$scratch/tree/src/common/a.h"
echo '#include "app/commands.h"' >"$scratch/tree/tools/wmfsrc/source/a.h"
"$check" "$scratch/tree" >"$scratch/out" 2>&1 || true
grep -qF 'FAIL: src/common/a.h:1:' "$scratch/out" &&
  grep -qF 'FAIL: tools/wmfsrc/source/a.h:1:' "$scratch/out" || {
  echo "FAIL: a failure in each tree should be reported in one run:"
  cat "$scratch/out"
  failures=$((failures + 1))
}

[ "$failures" -eq 0 ] || exit 1
echo "include order check: ${#cases[@]} cases, the missing tables and both trees in one run behave"
