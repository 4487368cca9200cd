#!/bin/sh
# The console package run on a whole emulated ARM Linux machine: qemu's
# Versatile PB board (ARM926) with a kernel built here from Debian's Linux
# 6.1 source with the old syscall ABI beside the new one, a busybox init, the
# package in its SD card folder and a stand-in for the console's launcher
# that keeps running, as the console's does.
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
# accordion-snapshot (DESKTOP_BUILD, default build: run after `make build`),
# the search run's hard table from its accordion-solve.
# The guest's files are kept in EMULATOR_BUILD (default GP2X_BUILD/emulator);
# the kernel and busybox in the cache outside the clone (scripts/gp2x-kernel.sh).
# Each run is a boot of its own; BOOTS of them (default one a core, at most 8)
# run side by side; EMULATOR_RUNS names some of the runs to play only those.
# Exits non-zero at the first failed check.
set -e
cd "$(dirname "$0")/.."
build=${GP2X_BUILD:-build-gp2x}
package=$(realpath "${1:-$build/gp2x/accordion}")
program=$(realpath "${2:-$build/accordion}")
work=$(realpath -m "${EMULATOR_BUILD:-$build/emulator}")
snapshot=$(realpath "${DESKTOP_BUILD:-build}/accordion-snapshot")
solve=$(realpath "${DESKTOP_BUILD:-build}/accordion-solve")
HARD_SEED=20940
cores=$(nproc)
boots=${BOOTS:-$((cores < 8 ? cores : 8))}
guest=$(realpath tests/gp2x)
started=$(date +%s)
seconds() { echo "$(($(date +%s) - $1)) s"; }
fail() {
  echo "emulator: $*" >&2
  exit 1
}
[ -f "$package/accordion.gpe" ] || fail "no accordion.gpe in $package"
[ -x "$snapshot" ] && [ -x "$solve" ] || fail "no $snapshot or $solve: run make build first"

scripts/install-deps.sh qemu-system-arm gzip gcc-arm-linux-gnueabi binutils-arm-linux-gnueabi \
  libc6-dev-armel-cross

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
# The hard table the search run lays over its fresh deal: seed 20940's deal,
# which the search takes 1.8 M positions on (some 300 ms on a desktop core),
# and whose way starts with a move, for R to lead to.
hard=$("$solve" --seed "$HARD_SEED")
echo "$hard" | grep -q '^way M ' || fail "seed $HARD_SEED: no way that starts with a move: $hard"
echo "$hard" | awk '
  function bytes(card) {
    return sprintf("\\%03o\\%03o", index("HDSC", substr(card, 2, 1)) - 1, index("A23456789TJQK", substr(card, 1, 1)) - 1)
  }
  $1 == "row" { for (i = 2; i <= NF; i++) row = row bytes($i) }
  # The stock in deal order, laid bottom first as the game keeps it.
  $1 == "stock" { for (i = NF; i >= 2; i--) stock = stock bytes($i) }
  END { print "SEARCH_ROW=\047" row "\047"; print "SEARCH_STOCK=\047" stock "\047" }' >> "$work/accordion.conf"
grep -q '=$' "$work/accordion.conf" && fail "a symbol is missing from $program: $(cat "$work/accordion.conf")"
for tool in default-signals tick-times; do
  arm-linux-gnueabi-gcc -static -O2 -Wall -Wextra -Werror -o "$work/$tool" "$guest/$tool.c"
done

# The guest's root: busybox, the init, the launcher's stand-in, the package.
{
  for d in /bin /proc /sys /dev /etc /tmp /usr /usr/gp2x /mnt /mnt/sd /mnt/sd/game /mnt/sd/game/accordion; do
    echo "dir $d 755 0 0"
  done
  echo "file /bin/busybox $kernel/busybox 755 0 0"
  for applet in sh awk base64 cat chmod cut dd gzip grep kill ls mkdir mount mv od printf ps \
    readlink reboot rm sed seq setsid sleep tr usleep wc; do
    echo "slink /bin/$applet busybox 777 0 0"
  done
  echo "file /init $guest/init 755 0 0"
  echo "file /bin/default-signals $work/default-signals 755 0 0"
  echo "file /bin/tick-times $work/tick-times 755 0 0"
  echo "file /etc/accordion.conf $work/accordion.conf 644 0 0"
  echo "file /usr/gp2x/gp2xmenu $guest/gp2xmenu 755 0 0"
  for f in "$package"/*; do
    echo "file /mnt/sd/game/accordion/$(basename "$f") $f 755 0 0"
  done
} > "$work/initramfs.list"
"$kernel/gen_init_cpio" "$work/initramfs.list" | gzip -1 > "$work/initramfs.cpio.gz"

# A failed check leaves nothing running.
trap 'for q in $(cat "$work"/*.qemu.pid 2> /dev/null); do kill -KILL "$q" 2> /dev/null || true; done' EXIT
trap 'exit 1' HUP INT TERM
# One boot of the emulated console, its serial console in RUN.log and its
# sound in RUN.wav; the guest reboots (and so ends qemu) when its run ends.
boot() {
  rm -f "$work/$1.log" "$work/$1.wav" "$work/$1.out"
  # The search's run times the ticks on a CPU of the console's pace: guest
  # time counts 8 ns an instruction (125 M a second), whatever else the
  # host runs.
  pace=""
  [ "$1" != search ] || pace="-icount shift=3,sleep=on"
  qemu-system-arm -M versatilepb -m 128 $pace -kernel "$kernel/zImage" -dtb "$kernel/versatile-pb.dtb" \
    -initrd "$work/initramfs.cpio.gz" -append "console=ttyAMA0 rdinit=/init quiet accordion.run=$1" \
    -display none -monitor none -serial "file:$work/$1.log" -no-reboot \
    -audiodev "wav,id=sound,path=$work/$1.wav" > "$work/$1.qemu.log" 2>&1 &
  qemu=$!
  echo "$qemu" > "$work/$1.qemu.pid"
  for i in $(seq 1800); do
    kill -0 "$qemu" 2> /dev/null || break
    [ "$i" -lt 1800 ] || { kill -KILL "$qemu"; echo "@@ FAIL the run did not end within 180 s" >> "$work/$1.log"; }
    sleep 0.1
  done
  wait "$qemu" || echo "@@ FAIL qemu ended with an error: $(cat "$work/$1.qemu.log")" >> "$work/$1.log"
  rm -f "$work/$1.qemu.pid"
  tr -d '\r' < "$work/$1.log" > "$work/$1.out"
}
# Boots every run named, BOOTS of them at a time.
boot_all() {
  while [ $# -gt 0 ]; do
    pids=""
    for i in $(seq "$boots"); do
      [ $# -gt 0 ] || break
      boot "$1" &
      pids="$pids $!"
      shift
    done
    for p in $pids; do wait "$p"; done
  done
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
  shift 2
  # Any more arguments are the snapshot's own options.
  options="$*"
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
    ${words:+--play "$words"} $options || fail "$run: accordion-snapshot failed"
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
# the game's own process, with no signal left blocked, the stack limit the
# game was started with, standard descriptors only, the sound and display
# devices free; and nothing of the game left beside it.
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
  [ "$(reported "$run" "LAUNCHER stack")" = "$(reported "$run" STACK)" ] ||
    fail "$run: the launcher's stack limit is $(reported "$run" "LAUNCHER stack") KB," \
      "not the $(reported "$run" STACK) KB the game was started with"
  [ "$(reported "$run" "LAUNCHER fds")" = "0 1 2" ] ||
    fail "$run: the launcher was handed descriptors $(reported "$run" "LAUNCHER fds")"
  [ "$(reported "$run" "LAUNCHER dsp")" = opened ] && [ "$(reported "$run" "LAUNCHER fb0")" = opened ] ||
    fail "$run: the launcher's /dev/dsp $(reported "$run" "LAUNCHER dsp"), /dev/fb0" \
      "$(reported "$run" "LAUNCHER fb0")"
  [ "$(reported "$run" LEFT)" = none ] || fail "$run: left of the game beside the launcher: $(reported "$run" LEFT)"
}

# Seconds from the first to the second of two reported times.
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
# A run that was ended (a signal, Quit) must be in the launcher within 3 s:
# from the signal, or from the moment the game's reader saw the press, to
# the launcher's start. The game execs it only once its other processes are
# gone, so nothing of the game is left from then on (which check_launcher
# checks after the launcher's record).
check_time() {
  run=$1
  took=$(elapsed "$(reported "$run" TRIGGERED)" "$(reported "$run" "LAUNCHER started")")
  awk -v t="$took" 'BEGIN { exit !(t <= 3) }' || fail "$run: the ending took $took s, more than 3 s"
}

# A run that failed inside the guest: the frames it took before, compared
# all the same; what the guest saw; and fail.
failed() {
  run=$1
  [ -s "$work/$run.out" ] || fail "$run: the guest said nothing: $(cat "$work/$run.qemu.log")"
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

# The game's output in one line.
said() { sed -n 's/^@@ OUTPUT //p' "$work/$1.out" | tr '\n' '|'; }

# Every way a game ends, each in a boot of its own: the console's Quit and a
# terminal's SIGTERM with their frames and sound; the search beside the
# ticks; each quit and fault signal sent to main and to each of its threads'
# processes; start-ups that cannot succeed.
signals="term int hup quit segv abrt"
whos="main manager timer audio reader search"
# The two long boots first and side by side: each group of BOOTS waits
# for its slowest.
runs="console search terminal"
for sig in $signals; do
  for who in $whos; do runs="$runs signal-$sig-$who"; done
done
memory=${EMULATOR_MEMORY_KB:-2400 2500 2600 3072}
runs="$runs start-no-dsp start-no-fb0 start-held start-processes-4"
for kb in $memory; do runs="$runs start-memory-$kb"; done
# EMULATOR_RUNS names some of them, to play only those.
runs=${EMULATOR_RUNS:-$runs}
chosen() { case " $runs " in *" $1 "*) return 0 ;; esac; return 1; }
echo "-- $(echo $runs | wc -w) boots of the emulated console, $boots at a time"
step=$(date +%s)
boot_all $runs
echo "   $(seconds "$step")"

# 1. The console's way: the launcher gives no terminal, standard input is not
#    one, there is no mouse. Proves the package starts on the framebuffer
#    there, takes the button registers, deals, selects and moves frame for
#    frame as the desktop build, plays its sounds through OSS, and that the
#    menu's Quit hands over to the launcher in the game's own process.
chosen console && {
echo "-- the console's way: no terminal, no mouse; a game played through the button registers"
failed console
echo "   started: $(reported console TICKING)"
for name in fresh dealt selected moved quit-highlighted; do
  check_frame console "$name"
done
check_launcher console
check_time console
echo "   Quit: the launcher $took s after the press, alone in the game's PID: fds 0-2, no signal blocked," \
  "/dev/dsp and /dev/fb0 free"
[ -z "$(reported console OUTPUT)" ] || fail "console: the game printed: $(reported console OUTPUT)"
[ "$(sounding "$work/console.wav")" -gt 1000 ] ||
  fail "console: the sound device played $(sounding "$work/console.wav") bytes that are not silence"
echo "   sound: $(sounding "$work/console.wav") of $(($(stat -c %s "$work/console.wav") - 44))" \
  "bytes from the AC'97 chip are not silence"
}

# 2. A player's shell on the console's terminal, the sound left off: proves
#    the first deal shows there too, SIGTERM hands over as Quit does, and
#    that with the sound off the open device plays only silence (so the
#    sound measured above is the game's).
chosen terminal && {
echo "-- from a terminal: the first deal, then SIGTERM"
failed terminal
check_frame terminal fresh
check_launcher terminal
check_time terminal
echo "   SIGTERM: the launcher $took s after the signal, alone in the game's PID"
[ "$(stat -c %s "$work/terminal.wav")" -gt 44 ] && [ "$(sounding "$work/terminal.wav")" = 0 ] ||
  fail "terminal: with the sound off the device played $(sounding "$work/terminal.wav") bytes of sound"
echo "   sound off: $(($(stat -c %s "$work/terminal.wav") - 44)) bytes of silence"
}

# 3. The search for a perfect game, busy on a hard table for the whole of a
#    window of 6 s with no press: the ticks keep their 100 ms beside it, as
#    in 3 s with the search idle. Then R and Option's page as the desktop
#    build's with the same search (the console's names of the controls).
chosen search && {
echo "-- the search on a hard table (seed $HARD_SEED's deal) beside the ticks"
failed search
[ "$(cards "$(reported search DEAL)" | tr , ' ')" = "$(echo "$hard" | awk '
  $1 == "row" { for (i = 2; i <= NF; i++) c = c " " $i }
  $1 == "stock" { for (i = NF; i >= 2; i--) c = c " " $i }
  END { gsub(/T/, "10", c); print substr(c, 2) }')" ] || fail "search: the table laid is not seed $HARD_SEED's deal"
for window in idle searching; do
  set -- $(reported search "TIMES $window")
  [ $# = 12 ] || fail "search: no timing of the $window window"
  ticks=$2 seconds=$4 most=$6 least=$8 interval=${10} cpu=${12}
  fewest=$(echo "$cpu" | tr , '\n' | sort -n | head -n 1)
  # SDL's timer thread runs a timer once more than its interval less 10 ms
  # (SDL_TIMESLICE) has passed, and each tick is armed at the end of the
  # one before: a tick comes some 90 to 100 ms after the one before; 110 is
  # the margin. One tick either way for the window's ends.
  awk -v s="$seconds" -v t="$ticks" 'BEGIN { exit !(t >= int(s / 0.11) - 1 && t <= s / 0.09 + 1) }' ||
    fail "search: $ticks ticks in $seconds s with the search $window, not one each 90 to 110 ms"
  # Each gap lies between its two bounds, and the upper one is at most one
  # sample's interval above it: a tick is late beyond doubt where either
  # shows more than 120 ms (20 ms late).
  late=$((most - interval > least ? most - interval : least))
  [ "$late" -le 120 ] || fail "search: with the search $window, a tick $late ms or more after the one" \
    "before (up to $most ms, at least $least ms; samples up to $interval ms apart)"
  echo "   search $window: $ticks ticks in $seconds s, at most $most ms between two (at least $least;" \
    "samples up to $interval ms apart); the search's clock ticks of CPU in each second: $cpu"
done
# Busy for the whole window: CPU time in every second of it, most of the CPU.
[ "$fewest" -ge 50 ] || fail "search: not busy for the whole window: $fewest clock ticks in its leanest second"
echo "   answered $(elapsed "$(reported search SET | cut -d' ' -f1)" "$(reported search ANSWERED | cut -d' ' -f1)") s" \
  "after the table was laid, $(reported search ANSWERED | cut -d' ' -f3) clock ticks of CPU"
for name in way-card way-target standing; do
  check_frame search "$name" --search --controls console
done
check_launcher search
check_time search
[ -z "$(reported search OUTPUT)" ] || fail "search: the game printed: $(said search)"
}

# 4. A signal to any of the game's processes acts as if sent to main: a quit
#    signal ends the game as Quit does, silently; a fault signal hands over
#    from main with one line. Started with every signal at its default.
echo "-- signals to main and to each thread's process: seconds to the launcher, alone (3 s at most)"
for sig in $signals; do
  line=""
  for who in $whos; do
    run=signal-$sig-$who
    chosen "$run" || continue
    failed "$run"
    check_launcher "$run"
    check_time "$run"
    case $sig in
    segv) wanted="Accordion: fatal signal 11, handing over|" ;;
    abrt) wanted="Accordion: fatal signal 6, handing over|" ;;
    *) wanted="" ;;
    esac
    [ "$(said "$run")" = "$wanted" ] || fail "$run: the game said '$(said "$run")', not '$wanted'"
    line="$line $who $took s,"
  done
  [ -z "$line" ] || echo "   SIG$(echo "$sig" | tr a-z A-Z):${line%,}"
done

# 5. Start-ups that cannot succeed: one line, then the launcher alone. With
#    enough memory the game starts, and SIGTERM ends it.
echo "-- start-ups that cannot succeed"
took=""
for run in $runs; do
  [ "${run%%-*}" = start ] || continue
  another=""
  survived=""
  failed "$run"
  check_launcher "$run"
  case $run in
  start-no-dsp) wanted="Unable to open audio: *" ;;
  start-no-fb0) wanted="Unable to init SDL: *" ;;
  start-held) wanted="No controls: the stick held two opposite ways in /tmp/buttons, and SDL has no joystick; handing over" ;;
  start-processes-*) wanted="Unable to start reading the buttons: *, and SDL has no joystick; handing over" ;;
  # The search for a perfect game may be what runs out: the game plays on
  # without it.
  start-memory-*)
    wanted="*[Uu]nable to *" another="*, handing over"
    survived="The search for a perfect game ran out of memory and has stopped"
    ;;
  esac
  output=$(sed -n 's/^@@ OUTPUT //p' "$work/$run.out")
  # Short of memory, the C++ library's own words on an uncaught exception
  # may come first; the game's line is the last. With a little more memory
  # the game starts and runs out later, or not at all: SIGTERM ends it.
  case $run in start-memory-*) output=$(echo "$output" | tail -n 1) ;; esac
  if [ -n "$(reported "$run" TICKING)" ]; then
    [ "${run#start-memory-}" != "$run" ] || fail "$run: the game started all the same"
  fi
  [ -z "$(reported "$run" TRIGGERED)" ] || check_time "$run"
  if [ -n "$output" ] || [ -z "$(reported "$run" TRIGGERED)" ]; then
    [ "$(echo "$output" | wc -l)" = 1 ] && [ -n "$output" ] || fail "$run: not one line but: $(said "$run")"
    # shellcheck disable=SC2254
    case $output in $wanted | ${another:-$wanted} | ${survived:-$wanted}) ;; *) fail "$run: the game said '$output'" ;; esac
  fi
  echo "   $run: ${output:+'$(said "$run")', }${took:+SIGTERM a second after the first tick, }then the launcher${took:+ $took s after the signal}, alone"
  took=""
done
echo "-- the emulated console: $(seconds "$started")"
