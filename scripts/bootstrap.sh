#!/usr/bin/env bash
# Installs what building and testing wmfsrc needs on a Debian machine, in chains: by default what
# the Linux builds (the i386 plug-in, the native converter, the WebAssembly module) and
# scripts/test.sh with its JavaScript tests need; the Windows DLL's tools and the clang tool chain
# only when asked for. Asks apt only for what is missing, so a second run costs nothing.
#
#   scripts/bootstrap.sh [--windows] [--fuzz] [--list]
#
#   --windows   the DLL's tools: the mingw-w64 cross-compiler and Wine (scripts/test-win32.sh)
#   --fuzz      the clang tool chain: the sanitizers' and fuzzers' runtimes (scripts/hardening.sh)
#               and the lint and layout checks (scripts/tidy-check.sh, scripts/format-check.sh)
#   --list      print the packages of the chains asked for, one a line, and install nothing
set -euo pipefail

usage() { sed -n '7,12p' "$0" | sed 's/^# \{0,1\}//'; }

windows=0 fuzz=0 list=0
for arg in "$@"; do
  case $arg in
    --windows) windows=1 ;;
    --fuzz) fuzz=1 ;;
    --list) list=1 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bootstrap.sh: unknown option $arg" >&2; usage >&2; exit 2 ;;
  esac
done

packages=(
  build-essential g++ g++-multilib cmake make binutils
  googletest libbenchmark-dev
  # The converter's renderer and its tests: Cairo, Pango, fontconfig, libpng, zlib (for
  # compressed metafiles and the PNG writer), fonts that stand in for the common metafile faces;
  # libxml2, which svg_test parses the SVG output with; and rsvg-convert, which draws it for the
  # comparisons with the PNG, with xmllint for real files; pdftocairo, which draws a PDF for the
  # same comparisons; ImageMagick, with which cli_test reads a pixel of a PNG.
  pkg-config libcairo2-dev libpango1.0-dev libfontconfig-dev libpng-dev zlib1g-dev
  fonts-dejavu fonts-liberation fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
  fonts-opensymbol fonts-symbola libxml2-dev librsvg2-bin libxml2-utils poppler-utils imagemagick
  # The example host's leak check.
  valgrind
  # The manual page's check: formatting it and reading it as text.
  man-db groff-base bsdextrautils
  # The WebAssembly module: clang's wasm32 target with wasm-ld, wasi-libc and the C++ library
  # the reference host uses; Node.js for the JavaScript host's tests, Chromium for the viewer's.
  clang lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  nodejs chromium
)
# npm comes with some builds of Node.js and as a package of its own with Debian's.
command -v npm >/dev/null || packages+=(npm)
if [ "$windows" = 1 ]; then
  # The Windows DLL: the mingw cross-compiler, and Wine to run its tests (wine32 is an i386
  # package); with ImageMagick, they also play the fixtures of gdi_test through GDI.
  packages+=(g++-mingw-w64-i686 wine wine32:i386)
fi
if [ "$fuzz" = 1 ]; then
  # Hardening: clang (of the default chain) with libFuzzer and the sanitizer runtimes for both
  # targets, xxd for showing a finding; the layout and lint checks, of the same LLVM.
  packages+=(libclang-rt-14-dev lib32gcc-12-dev xxd clang-format clang-tidy)
fi

if [ "$list" = 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Only Wine's 32-bit half comes from the i386 architecture.
if [[ " ${missing[*]} " == *":i386 "* ]] &&
  [[ " $(dpkg --print-foreign-architectures | tr '\n' ' ') " != *" i386 "* ]]; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
