#!/usr/bin/env bash
# Runs a program of the win32 build under Wine: headless, quiet, in a private prefix under
# build/win32 that the first run creates, so that no Wine set-up of the user's is read or
# changed. The win32 preset names this script as the emulator of every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="$root/build/win32/wineprefix"
export WINEARCH=win32 WINEDEBUG=-all
# No .NET or HTML engine: a new prefix would otherwise offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
