#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over the plug-in (src/), the reference host
# (host/) and the converter (tools/), using the native build's compile_commands.json (the
# native preset configures it when missing). Any finding fails, named by file and line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

tidy=""
for candidate in clang-tidy-14 clang-tidy; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    tidy=$candidate
    break
  fi
done
[ -n "$tidy" ] || { echo "FAIL: clang-tidy 14 not found (scripts/bootstrap.sh --fuzz installs it)" >&2; exit 1; }

database=build/native/compile_commands.json
[ -f "$database" ] || cmake --preset native >/dev/null
[ -f "$database" ] || { echo "FAIL: $database is missing after configuring the native preset" >&2; exit 1; }

files=()
while IFS= read -r file; do
  case $file in
    "$root"/src/*|"$root"/host/*|"$root"/tools/*) files+=("$file") ;;
  esac
done < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" | LC_ALL=C sort -u)
[ ${#files[@]} -gt 0 ] || { echo "FAIL: $database lists no source of src/, host/ or tools/" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Headers of the project are checked where they are included; system and test headers are not.
status=0
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" "$tidy" -p build/native --quiet \
  --header-filter="^$root/(src|host|tools|include)/" >"$log" 2>&1 || status=$?
grep -v '^[0-9]* warnings\{0,1\} generated\.$' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "FAIL: clang-tidy found the problems above (checks and reasons in .clang-tidy)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} sources of src/, host/ and tools/ pass .clang-tidy"
