#!/usr/bin/env bash
# Builds the native converter and shows what it makes of the bundled samples.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target wmfsrc_cli >/dev/null
build/native/wmfsrc info samples/*.wmf
