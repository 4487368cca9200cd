#!/bin/sh
# CI's console stage: `make gp2x` (the console's runtime and SDL stack built
# from Debian's sources, then the package), every instruction of the package
# checked against the console's kernel and CPU, and what runs without
# threads run under qemu-arm's ARMv4T model (ti925t): the runtime's probe,
# and the game's first frame, decoded and painted by the console build, the
# same bytes as the desktop build's; random play painted only where it
# changed, checked against whole repaints; and each tick's instructions
# against their ceilings (scripts/bench-ticks.sh). qemu-user cannot start
# the console's threads (LinuxThreads' clone without CLONE_THREAD), so the threaded game
# itself runs in the full-system emulator's stage.
#
#   scripts/ci-gp2x.sh          (after `make build`: it compares with build/)
set -e
cd "$(dirname "$0")/.."
build=${GP2X_BUILD:-build-gp2x}
desktop=${DESKTOP_BUILD:-build}
jobs=${JOBS:-$(nproc)}
started=$(date +%s)
seconds() { echo "$(($(date +%s) - $1)) s"; }

scripts/install-deps.sh qemu-user

echo "-- make gp2x"
mkdir -p "$build"
GP2X_BUILD=$build JOBS=$jobs scripts/gp2x.sh > "$build/make-gp2x.log" 2>&1 ||
  { tail -n 60 "$build/make-gp2x.log"; exit 1; }
grep -E "^(-- |   |The console package)" "$build/make-gp2x.log" | sed 's/^/   /'
gpe=$build/gp2x/accordion/accordion.gpe
echo "   accordion.gpe: $(stat -c %s "$gpe") bytes; accordion-gp2x.zip: $(stat -c %s "$build/gp2x/accordion-gp2x.zip") bytes"
echo "   $(seconds "$started")"

echo "-- the package against the console's kernel and CPU"
scripts/gp2x-check.sh "$build/accordion" "$gpe" | sed 's/^/   /'

echo "-- the runtime's probe under qemu-arm -cpu ti925t"
probe=$build/runtime-probe
"$build/console/sysroot/bin/arm-gp2x-linux-g++" -std=c++17 -O2 -Wall -Wextra -Werror \
  -o "$probe" tests/console/runtime-probe.cpp
arm-linux-gnueabi-strip -o "$probe.stripped" "$probe"
scripts/gp2x-check.sh "$probe" "$probe.stripped" > "$probe.check" || { cat "$probe.check"; exit 1; }
qemu-arm -cpu ti925t -strace -D "$probe.strace" "$probe" | sed 's/^/   /'
# A thread that cannot start must signal no one: kill(-1, ...) would reach
# every process, kill(0, ...) the whole process group.
if grep -E "(^| )(kill|tkill)\((-[0-9]+|0)," "$probe.strace"; then
  echo "   a failed thread start sent a signal beyond the program" >&2
  exit 1
fi
echo "   the failed thread starts signalled nothing (qemu-arm -strace)"

echo "-- the first frame, console build under qemu-arm -cpu ti925t and desktop build"
cmake --build "$build" -j "$jobs" --target accordion-frame > /dev/null
cmake --build "$desktop" -j "$jobs" --target accordion-frame > /dev/null
scripts/gp2x-check.sh "$build/accordion-frame" "$build/accordion-frame" > "$build/frame.check" ||
  { cat "$build/frame.check"; exit 1; }
for seed in 1 4242; do
  qemu-arm -cpu ti925t "$build/accordion-frame" "$seed" "$build/frame-$seed.console.raw"
  "$desktop/accordion-frame" "$seed" "$build/frame-$seed.desktop.raw"
  cmp "$build/frame-$seed.console.raw" "$build/frame-$seed.desktop.raw"
  echo "   seed $seed: the same $(stat -c %s "$build/frame-$seed.console.raw") bytes"
done
cmp -s "$build/frame-1.console.raw" "$build/frame-4242.console.raw" && { echo "   both seeds gave one frame" >&2; exit 1; }
for seed in 1 2; do
  qemu-arm -cpu ti925t "$build/accordion-frame" --check "$seed" 1500 > /dev/null
done
echo "   random play, seeds 1 and 2, 1500 ticks each: every frame as a whole repaint, every change pushed"

echo "-- the ticks' instructions, console build under qemu-arm -cpu ti925t"
counted=0
JOBS=$jobs scripts/bench-ticks.sh console "$build" > "$build/bench-ticks.txt" || counted=$?
sed 's/^/   /' "$build/bench-ticks.txt"
[ "$counted" = 0 ] || { echo "   a tick passed its ceiling" >&2; exit 1; }
echo "-- the console stage: $(seconds "$started")"
