#!/bin/sh
# What the untouched game costs the emulated console: the package booted in
# the full-system emulator of scripts/ci-gp2x-emulator.sh (its kernel and
# busybox, from scripts/gp2x-kernel.sh), with an instruction-paced clock
# (-icount shift=3,sleep=on: 8 ns an instruction, so /proc's shares are of a
# 125 MIPS machine), left alone for SETTLE seconds, then measured over
# IDLE_SECONDS seconds (bench/gp2x-idle-init). Fails when the game's
# processes together spent more than IDLE_CEILING % of the CPU, or when the
# game's ticks did not keep classic SDL's pace over that time (a timer
# thread that sleeps wrongly is cheap too): the game re-arms its 100 ms
# timer every tick, and SDL runs a timer once its interval less 10 ms has
# passed, so each tick comes 91 to 100 ms after the last, by the kernel's
# clock (one more or less for where the count starts).
# PROGRAM is the same build's program before stripping, for where the game
# counts its ticks.
#
#   scripts/gp2x-idle-cpu.sh [PACKAGE_DIR [PROGRAM]]
#                                               SETTLE (5), IDLE_SECONDS (20),
#                                               IDLE_CEILING (1),
#                                               EMULATOR_KERNEL (a folder with
#                                               zImage, versatile-pb.dtb,
#                                               gen_init_cpio and busybox;
#                                               default that emulator's own)
set -e
cd "$(dirname "$0")/.."
build=${GP2X_BUILD:-build-gp2x}
package=$(realpath "${1:-$build/gp2x/accordion}")
program=$(realpath "${2:-$build/accordion}")
emulator=$(realpath -m "${EMULATOR_BUILD:-$build/emulator}")
work=$emulator/idle
settle=${SETTLE:-5}
seconds=${IDLE_SECONDS:-20}
ceiling=${IDLE_CEILING:-1}
kernel=$(realpath -m "${EMULATOR_KERNEL:-$(scripts/gp2x-kernel.sh)}")
[ -f "$kernel/zImage" ] || { echo "no kernel in $kernel" >&2; exit 1; }
ticks=0x$(arm-linux-gnueabi-nm -C "$program" | awk '{ n = $0; sub(/^[^ ]+ [^ ]+ /, "", n) }
  n == "(anonymous namespace)::ticksRun" { print $1; exit }')
[ "$ticks" != 0x ] || { echo "no tick counter in $program" >&2; exit 1; }
mkdir -p "$work"
{
  for d in /bin /proc /sys /dev /tmp /mnt /mnt/sd /mnt/sd/game /mnt/sd/game/accordion; do
    echo "dir $d 755 0 0"
  done
  echo "file /bin/busybox $kernel/busybox 755 0 0"
  for applet in sh awk cat cut dd head mount od printf ps reboot sed sleep sort wc; do
    echo "slink /bin/$applet busybox 777 0 0"
  done
  echo "file /init $(realpath bench/gp2x-idle-init) 755 0 0"
  for f in "$package"/*; do
    echo "file /mnt/sd/game/accordion/$(basename "$f") $f 755 0 0"
  done
} > "$work/initramfs.list"
"$kernel/gen_init_cpio" "$work/initramfs.list" | gzip -1 > "$work/initramfs.cpio.gz"
timeout $((settle + seconds + 240)) qemu-system-arm -M versatilepb -m 128 -icount shift=3,sleep=on \
  -kernel "$kernel/zImage" -dtb "$kernel/versatile-pb.dtb" -initrd "$work/initramfs.cpio.gz" \
  -append "console=ttyAMA0 rdinit=/init quiet idle.settle=$settle idle.seconds=$seconds idle.ticks=$ticks" \
  -display none -monitor none -serial "file:$work/idle.log" -no-reboot -audiodev none,id=sound \
  > "$work/qemu.log" 2>&1
tr -d '\r' < "$work/idle.log" | sed -n 's/^@@ //p' > "$work/idle.out"
grep -q '^RUNNING' "$work/idle.out" || { cat "$work/idle.out" >&2; exit 1; }
# The processes in the order the game starts them: main, the threads'
# manager, SDL's timer, the sound, the button reader, the search.
awk -v seconds="$seconds" -v ceiling="$ceiling" '
  $1 == "PROCESS" { n++; game += $3; list = list " " $3; if ($3 == "none") unknown = 1 }
  $1 == "MACHINE" { busy = $3; all = $5 }
  $1 == "TICKS" { ran = $3 - $2 }
  END {
    fewest = seconds * 10 - 1
    most = int(seconds * 1000 / 91) + 1
    printf "the game'"'"'s ticks: %d in %d s (one each 91 to 100 ms: %d to %d)\n", ran, seconds, fewest, most
    share = game / seconds / 10
    printf "the game'"'"'s %d processes over %d s: %.1f ms (%.2f %%, ceiling %s %%), by process, ms:%s\n",
      n, seconds, game, share, ceiling, list
    printf "the whole machine: %d of %d ticks busy (%.2f %%)\n", busy, all, 100 * busy / all
    if (unknown)
      print "the kernel keeps no run times in /proc/PID/sched (CONFIG_SCHED_DEBUG): nothing measured"
    exit unknown || ran < fewest || ran > most || share > ceiling
  }' "$work/idle.out"
