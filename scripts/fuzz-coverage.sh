#!/usr/bin/env bash
# Coverage of the plug-in's sources by fuzz corpora: builds the fuzz targets with clang's
# source-based coverage, runs each corpus once and prints llvm-cov's report for src/.
# Usage: scripts/fuzz-coverage.sh [CORPUS_ROOT]  (CORPUS_ROOT/{metafile,dib,region}; default
# tests/corpus).
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-tests/corpus}
build=build/fuzz-coverage
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWMFSRC_FUZZ=ON -DWMFSRC_TESTS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
profiles=()
objects=()
for target in metafile dib region; do
  bin="$build/tests/fuzz/fuzz_$target"
  LLVM_PROFILE_FILE="$build/$target.profraw" "$bin" -runs=0 "$root/$target" >/dev/null 2>&1
  profiles+=("$build/$target.profraw")
  objects+=(-object "$bin")
done
llvm-profdata-14 merge -o "$build/all.profdata" "${profiles[@]}"
llvm-cov-14 report "${objects[@]:1}" -instr-profile="$build/all.profdata" \
  $(printf ' %s' src/*/*.cpp)
