#!/usr/bin/env bash
# Builds both targets (the i386 product and the native tools) and runs every test in each, then
# the WebAssembly module and the JavaScript tests (scripts/test-js.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in i386 native; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
# The WebAssembly module and the JavaScript host, compared with the native build just tested.
scripts/test-js.sh
