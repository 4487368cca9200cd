#!/bin/sh
# CI's ARM stage: the game, its tools and its tests cross-built for ARM Linux
# with Debian's cross compiler and the whole suite run under qemu-arm; then
# the console package, static against SDL and SDL_mixer built here for the
# console, checked free of instructions the console's ARMv4T CPU lacks and
# run under qemu-arm. Everything it fetches and builds stays in ARM_BUILD
# (build-arm), so a second run rebuilds only what changed.
#
#   scripts/ci-arm.sh          (after `make build`: it compares with build/accordion)
set -e
cd "$(dirname "$0")/.."
work=${ARM_BUILD:-build-arm}
jobs=${JOBS:-$(nproc)}
desktop=${DESKTOP_BUILD:-build}/accordion
started=$(date +%s)
seconds() { echo "$(($(date +%s) - $1)) s"; }

tools="g++-arm-linux-gnueabi qemu-user gdb gdb-multiarch dpkg-dev"
missing=""
for p in $tools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

echo "-- Debian's armel packages and the SDL sources"
step=$(date +%s)
scripts/arm-sysroot.sh "$work"
echo "   $(seconds "$step")"

echo "-- the game, its tools and its tests for ARM (no benchmark: Debian has no ARM Google Benchmark)"
step=$(date +%s)
cmake --no-warn-unused-cli -S . -B "$work/desktop" -DCMAKE_TOOLCHAIN_FILE=cmake/armel-toolchain.cmake \
  -DARM_SYSROOT="$work/sysroot" -DACCORDION_WERROR=ON > /dev/null
cmake --build "$work/desktop" -j "$jobs" > "$work/desktop-build.log" 2>&1 ||
  { cat "$work/desktop-build.log"; exit 1; }
echo "   built in $(seconds "$step")"
step=$(date +%s)
(cd "$work/desktop" && ctest --output-on-failure -j "$jobs") \
  > "$work/desktop-test.log" 2>&1 || { cat "$work/desktop-test.log"; exit 1; }
grep -E "tests passed|Total Test time" "$work/desktop-test.log" | sed 's/^/   /'
echo "   the suite under qemu-arm -cpu arm926 in $(seconds "$step")"

echo "-- SDL 1.2 and SDL_mixer 1.2, static, for the console"
step=$(date +%s)
scripts/console-sdl.sh "$work"
echo "   $(seconds "$step")"

echo "-- the console build, every target"
step=$(date +%s)
console="-DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake -DGP2X_PREFIX=arm-linux-gnueabi-
  -DGP2X_SYSROOT=$(realpath "$work")/console-sysroot -DACCORDION_WERROR=ON"
cmake --no-warn-unused-cli -S . -B "$work/gp2x" $console > /dev/null
cmake --build "$work/gp2x" -j "$jobs" > "$work/gp2x-build.log" 2>&1 || { cat "$work/gp2x-build.log"; exit 1; }
gpe=$work/gp2x/gp2x/accordion/accordion.gpe
echo "   $gpe: $(stat -c %s "$gpe") bytes; accordion-gp2x.zip: $(stat -c %s "$work/gp2x/accordion-gp2x.zip") bytes"
readelf -A "$gpe" | grep -E "Tag_CPU_(name|arch):" | sed 's/^ */   the package: /'
status=0
{ (ulimit -c 0; SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 qemu-arm -cpu ti925t "$gpe") \
  > /dev/null 2>&1 || status=$?; } 2> /dev/null
echo "   under an ARMv4T CPU (qemu-arm -cpu ti925t) it ends with status $status" \
  "(132 is SIGILL: Debian's C library is ARMv5TE)"
echo "   $(seconds "$step")"

echo "-- ARMv5 and later instructions in the game's objects and the SDL libraries (none allowed)"
root=$work/console-sysroot
scripts/armv4t-check.sh $(find "$work/gp2x" -name '*.o' -path '*/CMakeFiles/accordion*' | sort) \
  "$root/usr/lib/libSDL.a" "$root/usr/lib/libSDL_mixer.a" > "$work/armv4t.log" ||
  { sed 's/^/   /' "$work/armv4t.log"; exit 1; }
sed 's/^/   /' "$work/armv4t.log"
echo "   and in Debian's ARM runtime and SDL_image, which the package holds as well:"
scripts/armv4t-check.sh "$root/usr/lib/arm-linux-gnueabi/libc.a" \
  "$(arm-linux-gnueabi-g++ --sysroot="$root" -print-file-name=libstdc++.a)" \
  "$(arm-linux-gnueabi-gcc --sysroot="$root" -print-libgcc-file-name)" \
  "$root/usr/lib/arm-linux-gnueabi/libSDL_image.a" |
  sed 's/^/   /' || true

echo "-- the console package run under qemu-arm"
step=$(date +%s)
cmake --no-warn-unused-cli -S . -B "$work/gp2x-standin" $console \
  -DACCORDION_LAUNCHER_DIR="$(realpath "$work")/launcher" > /dev/null
cmake --build "$work/gp2x-standin" -j "$jobs" --target gp2x > "$work/gp2x-standin-build.log" 2>&1 ||
  { cat "$work/gp2x-standin-build.log"; exit 1; }
scripts/console-run.sh "$work/gp2x-standin/gp2x/accordion/accordion.gpe" "$work/gp2x-standin/accordion" \
  "$work/launcher" "$desktop" "$work/run" > "$work/run.log" 2>&1 || { sed 's/^/   /' "$work/run.log"; exit 1; }
sed 's/^/   /' "$work/run.log"
echo "   $(seconds "$step")"
echo "-- the ARM stage: $(seconds "$started")"
