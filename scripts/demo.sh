#!/usr/bin/env bash
# Builds the native converter and renders the bundled samples to PNG and SVG in build/demo,
# after telling what each one is.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target wmfsrc_cli >/dev/null
build/native/wmfsrc info samples/*.wmf samples/*.eps
build/native/wmfsrc render samples/*.wmf samples/*.eps -o build/demo/png -j "$(nproc)"
build/native/wmfsrc render samples/*.wmf samples/*.eps -o build/demo/svg --format svg \
  -j "$(nproc)"
echo "pictures in build/demo/png and build/demo/svg"
