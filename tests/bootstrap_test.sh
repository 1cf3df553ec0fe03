#!/usr/bin/env bash
# Checks the chains of scripts/bootstrap.sh through --list, which installs nothing: the default
# chain holds what the Linux builds, the converter, the WebAssembly module and their tests need
# (clang's wasm32 target among them) and none of the Windows tools, the sanitizer runtimes or the
# lint tools; --windows and --fuzz each add their own tools and nothing of the other; the two
# together add both; an unknown option is refused.
set -euo pipefail
bootstrap=$(cd "$(dirname "$0")/.." && pwd)/scripts/bootstrap.sh
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# One case a line: the options, packages the list must hold, packages it must not.
cases=(
  '|g++-multilib libcairo2-dev googletest librsvg2-bin imagemagick valgrind clang lld-14 wasi-libc libc++-14-dev-wasm32 nodejs chromium|g++-mingw-w64-i686 wine wine32:i386 libclang-rt-14-dev clang-tidy clang-format'
  '--windows|g++-multilib libcairo2-dev g++-mingw-w64-i686 wine wine32:i386 clang wasi-libc|libclang-rt-14-dev clang-tidy'
  '--fuzz|g++-multilib libcairo2-dev clang libclang-rt-14-dev lib32gcc-12-dev xxd clang-tidy clang-format|g++-mingw-w64-i686 wine wine32:i386'
  '--fuzz --windows|libcairo2-dev g++-mingw-w64-i686 wine32:i386 clang libclang-rt-14-dev clang-format|'
)
for case in "${cases[@]}"; do
  IFS='|' read -r options wanted unwanted <<<"$case"
  # shellcheck disable=SC2086 # the options are words
  list=$("$bootstrap" $options --list) || { fail "'$options --list' failed"; continue; }
  for p in $wanted; do
    grep -qxF -- "$p" <<<"$list" || fail "'$options' does not ask for $p"
  done
  for p in $unwanted; do
    ! grep -qxF -- "$p" <<<"$list" || fail "'$options' asks for $p"
  done
  [ -z "$(sort <<<"$list" | uniq -d)" ] || fail "'$options' names a package twice"
done

status=0
"$bootstrap" --wine --list >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "an unknown option ended with $status, not 2"
"$bootstrap" --help | grep -q -- '--windows' || fail "--help does not name --windows"

[ "$failures" -eq 0 ] || exit 1
echo "bootstrap: ${#cases[@]} chains list what they should"
