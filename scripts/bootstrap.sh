#!/usr/bin/env bash
# Installs what building and testing wmfsrc needs on a Debian machine. Asks apt only for what
# is missing, so a second run costs nothing.
set -euo pipefail
packages=(
  build-essential g++ g++-multilib cmake make binutils
  googletest libbenchmark-dev
  # The converter's renderer and its tests: Cairo, Pango, fontconfig, libpng, fonts that stand in
  # for the common metafile faces; libxml2, which svg_test parses the SVG output with; and
  # rsvg-convert, which draws it for the comparisons with the PNG, with xmllint for real files.
  pkg-config libcairo2-dev libpango1.0-dev libfontconfig-dev libpng-dev
  fonts-dejavu fonts-liberation fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
  fonts-opensymbol fonts-symbola libxml2-dev librsvg2-bin libxml2-utils
  # Hardening: clang with libFuzzer and the sanitizer runtimes for both targets, xxd for
  # showing a finding.
  clang libclang-rt-14-dev lib32gcc-12-dev xxd
  # The example host's leak check.
  valgrind
  # The manual page's check: formatting it and reading it as text.
  man-db groff-base bsdextrautils
  # The layout and lint checks: scripts/format-check.sh and scripts/tidy-check.sh.
  clang-format clang-tidy
  # The Windows DLL: the mingw cross-compiler, and Wine to run its tests (wine32 is an i386
  # package); with ImageMagick, they also play the fixtures of gdi_test through GDI.
  g++-mingw-w64-i686 wine wine32:i386 imagemagick
  # The WebAssembly module: clang's wasm32 target with wasm-ld, wasi-libc and the C++ library
  # the reference host uses; Node.js for the JavaScript host's tests, Chromium for the viewer's.
  lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  nodejs chromium
)
# npm comes with some builds of Node.js and as a package of its own with Debian's.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [[ " $(dpkg --print-foreign-architectures | tr '\n' ' ') " != *" i386 "* ]]; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
