#!/usr/bin/env bash
# Builds the plug-in as the 32-bit Windows DLL, build/win32/wmfsrc.dll, with its tests and the
# Windows example host as Windows programs, and runs them under Wine (scripts/wine-run.sh):
# the i386 unit tests, the corpus digests, the stack alignment test, the DLL's export and
# import tables, the example host's leak report. .ci/run runs it after scripts/test.sh. Its tools
# come with scripts/bootstrap.sh --windows.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
start=$SECONDS
echo "== win32"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# A new Wine prefix takes several seconds to set up: once, before the tests start.
scripts/wine-run.sh wineboot --init
ctest --preset win32 -j "$jobs"
# The Wine server of the private prefix outlives its last program by a few seconds.
WINEPREFIX="$PWD/build/win32/wineprefix" wineserver --wait
echo "win32: built and tested in $((SECONDS - start)) s"
