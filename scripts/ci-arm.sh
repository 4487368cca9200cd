#!/bin/sh
# CI's ARM stage: the game, its tools and its tests cross-built for ARM Linux
# with Debian's cross compiler and Debian's armel libraries, and the whole
# suite run under qemu-arm. The libraries are kept in the cache outside the
# clone (scripts/cache.sh), the build in ARM_BUILD (build-arm), so a second
# run rebuilds only what changed. The console package, on the console's own
# runtime, is scripts/ci-gp2x.sh's.
#
#   scripts/ci-arm.sh
set -e
cd "$(dirname "$0")/.."
. scripts/cache.sh
work=${ARM_BUILD:-build-arm}
jobs=${JOBS:-$(nproc)}
started=$(date +%s)
seconds() { echo "$(($(date +%s) - $1)) s"; }

scripts/install-deps.sh g++-arm-linux-gnueabi qemu-user

echo "-- Debian's armel packages"
step=$(date +%s)
scripts/arm-sysroot.sh "$cache/arm"
echo "   $(seconds "$step")"

echo "-- the game, its tools and its tests for ARM (no benchmark: Debian has no ARM Google Benchmark)"
step=$(date +%s)
cmake --no-warn-unused-cli -S . -B "$work/desktop" -DCMAKE_TOOLCHAIN_FILE=cmake/armel-toolchain.cmake \
  -DARM_SYSROOT="$cache/arm/sysroot" -DACCORDION_WERROR=ON > /dev/null
cmake --build "$work/desktop" -j "$jobs" > "$work/desktop-build.log" 2>&1 ||
  { cat "$work/desktop-build.log"; exit 1; }
echo "   built in $(seconds "$step")"
step=$(date +%s)
(cd "$work/desktop" && ctest --output-on-failure -j "$jobs") \
  > "$work/desktop-test.log" 2>&1 || { cat "$work/desktop-test.log"; exit 1; }
grep -E "tests passed|Total Test time" "$work/desktop-test.log" | sed 's/^/   /'
echo "   the suite under qemu-arm -cpu arm926 in $(seconds "$step")"

echo "-- the ARM stage: $(seconds "$started")"
