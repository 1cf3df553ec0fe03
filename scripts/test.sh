#!/usr/bin/env bash
# Builds both targets (the i386 product and the native tools) and runs every test in each.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in i386 native; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
