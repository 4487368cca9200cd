#!/bin/sh
# `make gp2x`: the console package from a fresh clone. Installs the Debian
# packages the build needs, fetches the sources it builds the console's
# runtime and SDL stack from, builds them (kept in the cache outside the
# clone, scripts/cache.sh, and linked as GP2X_BUILD/console), then the game,
# and leaves the folder to copy onto the SD card at GP2X_BUILD/gp2x/accordion
# (accordion.gpe and its icon) beside its zip.
set -e
cd "$(dirname "$0")/.."
. scripts/cache.sh
build=${GP2X_BUILD:-build-gp2x}
jobs=${JOBS:-$(nproc)}

scripts/install-deps.sh g++-arm-linux-gnueabi linux-libc-dev-armel-cross gcc-arm-none-eabi \
  libnewlib-arm-none-eabi dpkg-dev patch xz-utils pkg-config cmake make

step() {
  echo "-- $1"
  started=$(date +%s)
  shift
  "$@"
  echo "   $(($(date +%s) - started)) s"
}
game() {
  cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake \
    -DGP2X_SYSROOT="$build/console/sysroot" -DACCORDION_WERROR=ON > /dev/null
  cmake --build "$build" -j "$jobs" --target gp2x
}
export JOBS=$jobs
sources=$cache/console-sources
step "the console's sources (Debian source packages)" scripts/gp2x-sources.sh "$sources"
# The runtime and the SDL stack: made from these sources with our patches,
# by these scripts and Debian's cross compilers.
key=$(cache_key scripts/gp2x-runtime.sh scripts/gp2x-sdl.sh patches/dietlibc/*.patch patches/sdl/*.patch \
  "$(ls "$sources/src/download")" \
  "$(dpkg-query -W gcc-arm-linux-gnueabi g++-arm-linux-gnueabi gcc-arm-none-eabi libnewlib-arm-none-eabi \
    linux-libc-dev-armel-cross)")
console=$cache/console/$key
if ! cache_use "the console's runtime and SDL stack" "$console"; then
  ln -s "$sources/src" "$console/src"
  step "the console's C and C++ runtime" scripts/gp2x-runtime.sh "$console"
  step "the console's SDL stack" scripts/gp2x-sdl.sh "$console"
  rm -rf "$console/runtime-build" "$console/sdl-build"
  cache_done "$console"
fi
mkdir -p "$build"
ln -sfn "$console" "$build/console"
step "the game for the console" game
echo "The console package: $(realpath "$build/gp2x/accordion")"
