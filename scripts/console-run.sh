#!/bin/sh
# Runs the console package under qemu-arm on SDL's dummy drivers and checks
# what a player would see: it starts, ticks ten times a second, paints the
# first deal as the desktop build paints it, and hands the console over to
# the launcher on SIGTERM; a start-up without a display says why and hands
# over too.
#
#   scripts/console-run.sh GPE SYMBOLS LAUNCHER_DIR DESKTOP_PROGRAM WORK_DIR
#
# GPE: accordion.gpe of a console build whose launcher folder
# (ACCORDION_LAUNCHER_DIR) is LAUNCHER_DIR; SYMBOLS: that build's program
# before stripping; DESKTOP_PROGRAM: the desktop build's accordion.
#
# The tick counter and the screen are read from the running game's memory
# (/proc/PID/mem of the emulator, whose guest addresses sit at a fixed
# offset); gdb only sets the seed of the first deal, the same in both builds.
set -e
gpe=$(realpath "$1") symbols=$(realpath "$2") launcher=$(realpath "$3")
desktop=$(realpath "$4") work=$(realpath -m "$5")
seed=4242
rm -rf "$work"
mkdir -p "$work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ACCORDION_HANDOVER_RECORD="$work/launcher"
fail() { echo "console run: $*" >&2; exit 1; }

mkdir -p "$launcher"
printf '#!/bin/sh\nprintf "%%s\\n%%s\\n" "$0" "$(pwd)" > "$ACCORDION_HANDOVER_RECORD"\n' > "$launcher/gp2xmenu"
chmod +x "$launcher/gp2xmenu"

symbol() {
  arm-linux-gnueabi-nm -C "$symbols" |
    awk -v name="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ /, "", n) } n == name { print "0x" $1 }'
}
ticks_at=$(symbol "(anonymous namespace)::ticksRun")
in_tick_at=$(symbol "(anonymous namespace)::inTick")
screen_at=$(symbol screen)
[ -n "$ticks_at" ] && [ -n "$in_tick_at" ] && [ -n "$screen_at" ] ||
  fail "no ticksRun, inTick or screen in $symbols"

# The game under the emulator, held at its first instruction for gdb.
qemu-arm -cpu arm926 -g "$work/gdb.socket" "$gpe" > "$work/stdout" 2>&1 &
game=$!
debugger=""
# A failed check leaves nothing running.
trap 'kill -KILL $game $debugger 2> /dev/null || true' EXIT
for i in $(seq 50); do [ -S "$work/gdb.socket" ] && break; sleep 0.1; done
cat > "$work/seed.gdb" <<GDB
set pagination off
set confirm off
file $symbols
target remote $work/gdb.socket
break srand
continue
set \$r0 = $seed
delete
handle SIGTERM nostop noprint pass
continue
GDB
# gdb stays with the game to its end: qemu's gdb stub, once gdb has left,
# dies of SIGPIPE reporting the game's next signal.
gdb-multiarch -batch -x "$work/seed.gdb" > "$work/seed.log" 2>&1 &
debugger=$!
for i in $(seq 50); do grep -q "^Breakpoint 1," "$work/seed.log" && break; sleep 0.1; done

# Guest address 0 is this far into the emulator's own address space.
first_load=$(readelf -lW "$gpe" | awk '$1 == "LOAD" { print $3; exit }')
mapped=$(awk -v gpe="$gpe" '$6 == gpe && $3 == "00000000" { split($1, a, "-"); print a[1]; exit }' /proc/$game/maps)
base=$((0x$mapped - (first_load & ~0xfff)))
word() { dd if=/proc/$game/mem bs=4 count=1 iflag=skip_bytes skip=$((base + $1)) 2>/dev/null | od -An -tu4 | tr -d ' '; }
byte() { dd if=/proc/$game/mem bs=1 count=1 iflag=skip_bytes skip=$((base + $1)) 2>/dev/null | od -An -tu1 | tr -d ' '; }

sleep 1
t0=$(date +%s%N) ticks0=$(word "$ticks_at")
sleep 3
t1=$(date +%s%N) ticks1=$(word "$ticks_at")
rate=$(( (ticks1 - ticks0) * 10000000000 / (t1 - t0) ))
echo "ticks: $((ticks1 - ticks0)) in $(( (t1 - t0) / 1000000 )) ms, $((rate / 10)).$((rate % 10)) a second"
[ "$rate" -ge 80 ] && [ "$rate" -le 120 ] || fail "the tick runs $rate/10 times a second, not about 10"

surface=$(word "$screen_at")
w=$(word $((surface + 8))) h=$(word $((surface + 12))) pitch=$(($(word $((surface + 16))) & 0xffff))
pixels=$(word $((surface + 20)))
echo "screen: ${w}x$h, pitch $pitch"
[ "$w" = 320 ] && [ "$h" = 240 ] && [ "$pitch" = 640 ] || fail "not the console's 320x240x16 screen"
# Every tick paints the whole table: a frame read while no tick ran is whole.
for try in $(seq 20); do
  before=$(word "$ticks_at") busy=$(byte "$in_tick_at")
  dd if=/proc/$game/mem bs=153600 count=1 iflag=skip_bytes skip=$((base + pixels)) \
    of="$work/console.raw" 2>/dev/null
  [ "$busy$(byte "$in_tick_at")" = 00 ] && [ "$(word "$ticks_at")" = "$before" ] && break
  [ "$try" -lt 20 ] || fail "no frame read between two ticks"
done

# The desktop build, the same seed, its screen after its second tick.
cat > "$work/desktop.gdb" <<GDB
set pagination off
set confirm off
set breakpoint pending on
file $desktop
break srand
run > $work/desktop.stdout
set \$rdi = $seed
delete
break TickEnds
ignore 2 1
continue
dump binary memory $work/desktop.raw screen->pixels (char *) screen->pixels + screen->h * screen->pitch
kill
GDB
gdb -batch -x "$work/desktop.gdb" > "$work/desktop.log" 2>&1 || fail "gdb: $(cat "$work/desktop.log")"
cmp "$work/console.raw" "$work/desktop.raw" || fail "the console's first frame differs from the desktop's"
echo "first frame: the same 153600 bytes as the desktop build's (seed $seed)"

kill -TERM "$game"
status=0
wait "$game" || status=$?
wait "$debugger" || true
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
[ "$(cat "$work/launcher")" = "$(printf '%s\n%s' "$launcher/gp2xmenu" "$launcher")" ] ||
  fail "the launcher did not run as the console starts it: $(cat "$work/launcher" 2>&1)"
echo "SIGTERM: handed over to $launcher/gp2xmenu in $launcher"

rm -f "$work/launcher"
SDL_VIDEODRIVER=fbcon SDL_FBDEV=$work/no-framebuffer qemu-arm -cpu arm926 "$gpe" | cat > "$work/stdout" || true
[ "$(cat "$work/stdout")" = "Unable to init SDL: No available video device" ] ||
  fail "start-up without a framebuffer said: $(cat "$work/stdout")"
[ -s "$work/launcher" ] || fail "no hand-over after a failed start-up"
echo "no framebuffer: \"$(cat "$work/stdout")\", then handed over"
