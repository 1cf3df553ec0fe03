#!/usr/bin/env bash
# The JavaScript host's tests under Node's test runner (js/test): the object stream against the
# native converter's dump (build/native/wmfsrc, which scripts/test.sh builds first), hostile
# inputs, memory, SVG and canvas drawing, and the viewer page in headless Chromium. A test whose
# tool is absent (the native converter, the shared real files, Chromium) is skipped, by name.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
echo "== js"
scripts/build-js.sh
node --test js/test/*.test.js
echo "js: built and tested in $((SECONDS - start)) s"
