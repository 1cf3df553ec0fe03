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

# Wine 8.0 itself now and then dies of SIGSEGV as a program exits, after the program has done
# all its work: about once in 500 runs with several at once, programs that never load the DLL
# too. A fault in the program is a Windows exception instead and exits with its own status (an
# access violation with 5), so only a death by signal is run again, twice at most. Standard
# output is held until a run has ended, so that a second run does not repeat it.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2 3; do
  status=0
  wine "$@" >"$out" || status=$?
  [ "$status" -gt 128 ] && [ "$attempt" -lt 3 ] || break
  echo "wine-run.sh: Wine died of signal $((status - 128)) running $1; running it again" >&2
done
cat "$out"
exit "$status"
