#!/usr/bin/env bash
# Builds the WebAssembly module (the wasm preset, build/wasm/wmfsrc.wasm) and puts it where the
# JavaScript package loads it from, js/lib/wmfsrc.wasm; then lays out the viewer page as a static
# folder, build/web (the page, the package's modules and the module).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs"
cp build/wasm/wmfsrc.wasm js/lib/wmfsrc.wasm
cp LICENSE js/LICENSE
rm -rf build/web
mkdir -p build/web/lib
cp web/* build/web/ 2>/dev/null || true
cp js/lib/*.js js/lib/wmfsrc.wasm build/web/lib/
echo "js: js/lib/wmfsrc.wasm is $(stat -c %s js/lib/wmfsrc.wasm) bytes; the viewer is in build/web"
