#!/bin/sh
# The console package run on a whole emulated ARM Linux machine: qemu's
# Versatile PB board (ARM926) with a kernel built from Debian's Linux 6.1
# source with the old syscall ABI beside the new one, a busybox init, the
# package in its SD card folder and a stand-in for the console's launcher.
# There the game's threads are real kernel threads, its screen the kernel's
# framebuffer, its sound the emulated AC'97 chip, and its buttons a file
# standing in for the console's button registers.
#
#   scripts/ci-gp2x-emulator.sh [PACKAGE_DIR [PROGRAM]]
#
# PACKAGE_DIR: the folder that goes onto the SD card (default
# GP2X_BUILD/gp2x/accordion, GP2X_BUILD as for `make gp2x`, build-gp2x);
# PROGRAM: the same build's program before stripping, for the addresses of
# the game's state (default GP2X_BUILD/accordion). The expected frames come from the desktop build's
# accordion-snapshot (DESKTOP_BUILD, default build: run after `make build`).
# The guest's files are kept in EMULATOR_BUILD (default GP2X_BUILD/emulator);
# the kernel and busybox in the cache outside the clone (scripts/gp2x-kernel.sh).
# Exits non-zero at the first failed check.
set -e
cd "$(dirname "$0")/.."
build=${GP2X_BUILD:-build-gp2x}
package=$(realpath "${1:-$build/gp2x/accordion}")
program=$(realpath "${2:-$build/accordion}")
work=$(realpath -m "${EMULATOR_BUILD:-$build/emulator}")
snapshot=$(realpath "${DESKTOP_BUILD:-build}/accordion-snapshot")
guest=$(realpath tests/gp2x)
started=$(date +%s)
seconds() { echo "$(($(date +%s) - $1)) s"; }
fail() {
  echo "emulator: $*" >&2
  exit 1
}
[ -f "$package/accordion.gpe" ] || fail "no accordion.gpe in $package"
[ -x "$snapshot" ] || fail "no $snapshot: run make build first"

scripts/install-deps.sh qemu-system-arm gzip

echo "-- Debian's Linux 6.1 and armel busybox (scripts/gp2x-kernel.sh)"
step=$(date +%s)
kernel=$(scripts/gp2x-kernel.sh)
echo "   $(seconds "$step")"
mkdir -p "$work"

# Where the game keeps what the checks read while it runs: its first deal,
# the row and cursor (to find a move), the tick counter with the flag a tick
# holds while it paints (to read only whole frames), and the buttons its
# reader has reported held (to hold a button no longer than needed).
address() {
  arm-linux-gnueabi-nm -C "$program" |
    awk -v name="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ /, "", n) } n == name { print "0x" $1; exit }'
}
cat > "$work/accordion.conf" << CONF
GAME_PAN=$(address pan)
GAME_DECK=$(address deck)
GAME_ROW_COUNT=$(address numOfBadak)
GAME_CURSOR=$(address mx)
GAME_TICKS=$(address "(anonymous namespace)::ticksRun")
GAME_IN_TICK=$(address "(anonymous namespace)::inTick")
GAME_REPORTED=$(address "(anonymous namespace)::reported")
SD_GAME_DIR=/mnt/sd/game/accordion
export ACCORDION_BUTTON_REGISTERS=/tmp/buttons
CONF
grep -q '=$' "$work/accordion.conf" && fail "a symbol is missing from $program: $(cat "$work/accordion.conf")"

# The guest's root: busybox, the init, the launcher's stand-in, the package.
{
  for d in /bin /proc /sys /dev /etc /tmp /usr /usr/gp2x /mnt /mnt/sd /mnt/sd/game /mnt/sd/game/accordion; do
    echo "dir $d 755 0 0"
  done
  echo "file /bin/busybox $kernel/busybox 755 0 0"
  for applet in sh awk base64 cat cut dd gzip grep kill ls mount od printf ps reboot rm sed seq \
    setsid sleep tr usleep wc; do
    echo "slink /bin/$applet busybox 777 0 0"
  done
  echo "file /init $guest/init 755 0 0"
  echo "file /etc/accordion.conf $work/accordion.conf 644 0 0"
  echo "file /usr/gp2x/gp2xmenu $guest/gp2xmenu 755 0 0"
  for f in "$package"/*; do
    echo "file /mnt/sd/game/accordion/$(basename "$f") $f 755 0 0"
  done
} > "$work/initramfs.list"
"$kernel/gen_init_cpio" "$work/initramfs.list" | gzip -1 > "$work/initramfs.cpio.gz"

qemu=""
# A failed check leaves nothing running.
trap '[ -z "$qemu" ] || kill -KILL $qemu 2> /dev/null || true' EXIT
trap 'exit 1' HUP INT TERM
# One boot of the emulated console, its serial console in RUN.log and its
# sound in RUN.wav; the guest reboots (and so ends qemu) when its run ends.
boot() {
  rm -f "$work/$1.log" "$work/$1.wav"
  qemu-system-arm -M versatilepb -m 128 -kernel "$kernel/zImage" -dtb "$kernel/versatile-pb.dtb" \
    -initrd "$work/initramfs.cpio.gz" -append "console=ttyAMA0 rdinit=/init quiet accordion.run=$1" \
    -display none -monitor none -serial "file:$work/$1.log" -no-reboot \
    -audiodev "wav,id=sound,path=$work/$1.wav" > "$work/$1.qemu.log" 2>&1 &
  qemu=$!
  for i in $(seq 1800); do
    kill -0 "$qemu" 2> /dev/null || break
    [ "$i" -lt 1800 ] || fail "the $1 run did not end within 180 s: $(tail -n 5 "$work/$1.log")"
    sleep 0.1
  done
  wait "$qemu" || fail "qemu ended with an error: $(cat "$work/$1.qemu.log")"
  qemu=""
  tr -d '\r' < "$work/$1.log" > "$work/$1.out"
}
# The guest's report for one key, e.g. `reported console TICKING`.
reported() { sed -n "s/^@@ $2 //p" "$work/$1.out" | head -n 1; }

# The cards of the guest's first deal (the row's four, then the stock from
# the bottom), from its bytes: suit then rank of each card.
cards() {
  echo "$1" | awk '{
    split("A 2 3 4 5 6 7 8 9 10 J Q K", rank, " "); split("H D S C", suit, " ")
    for (i = 1; i <= length($0); i += 4) {
      s = ("0x" substr($0, i, 2)) + 0; r = ("0x" substr($0, i + 2, 2)) + 0
      printf "%s%s%s", (i > 1 ? "," : ""), ((r + 1) in rank ? rank[r + 1] : "?"), ((s + 1) in suit ? suit[s + 1] : "?")
    }
  }'
}

# Compares the guest's frame NAME with the desktop build's screen after the
# same deal and the same presses. In a framebuffer larger than the screen,
# SDL's framebuffer driver puts the picture at the top left or centres it.
check_frame() {
  run=$1 name=$2
  block=$(grep -n "^@@ FRAME $name " "$work/$run.out" | head -n 1 | cut -d: -f1)
  [ -n "$block" ] || fail "$run: no frame '$name'"
  set -- $(sed -n "${block}s/^@@ FRAME $name //p" "$work/$run.out")
  width=$1 height=$2 stride=$3 bits=$4
  [ "$bits" = 16 ] || fail "$run: a ${bits}-bit framebuffer, not the console's 16 bits"
  [ "$width" -ge 320 ] && [ "$height" -ge 240 ] || fail "$run: a ${width}x$height framebuffer"
  sed -n "$((block + 1)),/^@@ FRAME-END $name\$/p" "$work/$run.out" | sed '$d' | base64 -d | gunzip \
    > "$work/$run-$name.fb"
  # The presses played before the frame was taken.
  words=$(head -n "$block" "$work/$run.out" | sed -n 's/^@@ PLAYED //p' | tr '\n' ' ')
  "$snapshot" "$work/$run-$name.expected" --raw --cards "$(cards "$(reported "$run" DEAL)")" \
    ${words:+--play "$words"} || fail "$run: accordion-snapshot failed"
  od -An -v -tx1 -w640 "$work/$run-$name.expected" > "$work/$run-$name.wanted"
  od -An -v -tx1 -w"$stride" "$work/$run-$name.fb" > "$work/$run-$name.rows"
  for place in "0 0" "$(((width - 320) / 2)) $(((height - 240) / 2))"; do
    set -- $place
    x=$1 y=$2
    sed -n "$((y + 1)),$((y + 240))p" "$work/$run-$name.rows" | cut -c "$((x * 6 + 1))-$(((x + 320) * 6))" \
      > "$work/$run-$name.shown"
    cmp -s "$work/$run-$name.shown" "$work/$run-$name.wanted" && break
    [ "$place" != "0 0" ] ||
      differing=$(diff "$work/$run-$name.shown" "$work/$run-$name.wanted" | grep -c '^<' || true)
    x=""
  done
  [ -n "$x" ] || fail "$run: frame '$name' (after: ${words:-nothing}) differs from the desktop build's:" \
    "$differing of 240 rows at the top left of the ${width}x$height framebuffer, and centred too"
  echo "   $name: the desktop build's 320x240 picture, at $x,$y of a ${width}x$height framebuffer" \
    "(after: ${words:-nothing})"
}

# The stand-in launcher's record: started as the console's launcher is, in
# the game's own process, with no signal left blocked.
check_launcher() {
  run=$1
  [ "$(reported "$run" "LAUNCHER argv0")" = /usr/gp2x/gp2xmenu ] &&
    [ "$(reported "$run" "LAUNCHER arguments")" = 0 ] &&
    [ "$(reported "$run" "LAUNCHER cwd")" = /usr/gp2x ] ||
    fail "$run: the launcher was not started as /usr/gp2x/gp2xmenu with no arguments in /usr/gp2x:" \
      "$(grep '^@@ LAUNCHER' "$work/$run.out")"
  [ "$(reported "$run" "LAUNCHER pid")" = "$(reported "$run" STARTED | cut -d' ' -f1)" ] ||
    fail "$run: the launcher runs in another process than the game's"
  [ "$(reported "$run" "LAUNCHER blocked")" = 0000000000000000 ] ||
    fail "$run: the launcher started with signals blocked: $(reported "$run" "LAUNCHER blocked")"
  [ "$(reported "$run" LEFT)" = 0 ] || fail "$run: a process of the game was left after the hand-over"
}

# A run that failed inside the guest: the frames it took before, compared
# all the same; what the guest saw; and fail.
failed() {
  run=$1
  grep -q '^@@ FAIL ' "$work/$run.out" || return 0
  for name in $(sed -n 's/^@@ FRAME \([a-z-]*\) .*/\1/p' "$work/$run.out"); do
    (check_frame "$run" "$name") || true
  done
  set -- "$run"
  grep -E '^@@ (FAIL|OUTPUT|LAUNCHER|GAME|STATE|PLAYED) ' "$work/$1.out" | tail -n 20 | sed 's/^@@ /   /'
  fail "$1: the run failed (its serial console: $work/$1.out)"
}

# Which samples of a wav capture are not silence.
sounding() { tail -c +45 "$1" | tr -d '\000' | wc -c; }

# 1. The console's way: the launcher gives no terminal, standard input is not
#    one, there is no mouse. Proves the package starts on the framebuffer
#    there, takes the button registers, deals, selects and moves frame for
#    frame as the desktop build, plays its sounds through OSS, and that the
#    menu's Quit hands over to the launcher in the game's own process.
echo "-- the console's way: no terminal, no mouse; a game played through the button registers"
step=$(date +%s)
boot console
failed console
echo "   started: $(reported console TICKING)"
for name in fresh dealt selected moved quit-highlighted; do
  check_frame console "$name"
done
check_launcher console
echo "   Quit: handed over to /usr/gp2x/gp2xmenu in /usr/gp2x, same PID, no signal blocked"
[ -z "$(reported console OUTPUT)" ] || fail "console: the game printed: $(reported console OUTPUT)"
[ "$(sounding "$work/console.wav")" -gt 1000 ] ||
  fail "console: the sound device played $(sounding "$work/console.wav") bytes that are not silence"
echo "   sound: $(sounding "$work/console.wav") of $(($(stat -c %s "$work/console.wav") - 44))" \
  "bytes from the AC'97 chip are not silence"
echo "   $(seconds "$step")"

# 2. A player's shell on the console's terminal, the sound left off: proves
#    the first deal shows there too, SIGTERM hands over as Quit does, and
#    that with the sound off the open device plays only silence (so the
#    sound measured above is the game's).
echo "-- from a terminal: the first deal, then SIGTERM"
step=$(date +%s)
boot terminal
failed terminal
check_frame terminal fresh
check_launcher terminal
echo "   SIGTERM: handed over to /usr/gp2x/gp2xmenu in /usr/gp2x, same PID, no signal blocked"
[ "$(stat -c %s "$work/terminal.wav")" -gt 44 ] && [ "$(sounding "$work/terminal.wav")" = 0 ] ||
  fail "terminal: with the sound off the device played $(sounding "$work/terminal.wav") bytes of sound"
echo "   sound off: $(($(stat -c %s "$work/terminal.wav") - 44)) bytes of silence"
echo "   $(seconds "$step")"
echo "-- the emulated console: $(seconds "$started")"
