#!/usr/bin/env bash
# Checks that every tracked C and C++ source is laid out as .clang-format says, with
# clang-format 14 (other versions lay the same options out differently). Changes nothing;
# names each file and line that differs. To apply the layout: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    formatter=$candidate
    break
  fi
done
[ -n "$formatter" ] || { echo "FAIL: clang-format 14 not found (scripts/bootstrap.sh --fuzz installs it)" >&2; exit 1; }

# Generated or third-party sources, which keep the layout of where they come from; none today.
excluded='^(third_party)/'
mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' | grep -Ev "$excluded")
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no tracked C or C++ sources found" >&2; exit 1; }
"$formatter" --style=file --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files follow .clang-format"
