#!/bin/sh
# Idle CPU of the game nobody plays: utime + stime of the whole process over
# IDLE_SECONDS (10) after SETTLE (2) seconds of start-up, the median of RUNS (5) runs, for each
# case, and where that time went by thread (/proc/PID/task/*/stat, the run
# nearest the median). Several programs given are measured side by side, run
# by run in turn, so that a change in the machine's load falls on all alike.
#
#   scripts/measure-idle.sh [PROGRAM...]       (default: build/accordion)
#
# Cases (CASES, a list of these words; default all five):
#   compat-3x      sdl12-compat, the 3x window of `make run`, in a real X server
#   classic-1x     classic SDL 1.2, its 320x240 window, in a real X server
#   classic-dummy  classic SDL 1.2 on the dummy video driver
#   compat-dummy   sdl12-compat on the dummy video driver
#   classic-timer  not the game: a program that only runs one 100 ms timer that
#                  does nothing, on classic SDL 1.2; its timer thread wakes
#                  every millisecond while SDL's timers run, the floor of any
#                  program that ticks with SDL_AddTimer there
# The window cases start their own Xvfb (on a free display, -displayfd) with
# openbox as window manager. Threads: "main" is the event loop; on classic SDL
# thread1 is SDL's timer thread (the tick runs there) and thread2 the audio
# thread; sdl12-compat names its own (SDLTimer, SDLAudioP1; llvmpipe-* are
# Mesa's, drawing the scaled window when there is no GPU). Sound is always SDL's dummy driver, so that the
# figure does not depend on the machine's sound device.
set -e
cd "$(dirname "$0")/.."
RUNS=${RUNS:-5}
SECONDS_EACH=${IDLE_SECONDS:-10}
SETTLE=${SETTLE:-2}
CASES=${CASES:-compat-3x classic-1x classic-dummy compat-dummy classic-timer}
[ $# -gt 0 ] || set -- build/accordion
hz=$(getconf CLK_TCK)

for program in "$@"; do
  [ -x "$program" ] || { echo "not a program: $program" >&2; exit 1; }
done
command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null ||
  { echo "needs Xvfb, openbox and xdotool (Debian packages xvfb, openbox, xdotool)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
wm=""
cleanup() {
  [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

start_x() {
  # -noreset: a default Xvfb resets when its last client leaves, and refuses
  # a client that opens the display meanwhile.
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  while [ ! -s "$work/display" ]; do sleep 0.1; done
  display=":$(cat "$work/display")"
  for i in $(seq 100); do
    DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
    [ "$i" -lt 100 ] || { echo "Xvfb on $display does not answer" >&2; exit 1; }
    sleep 0.1
  done
  # openbox runs its start-up command once it manages windows; a window
  # mapped before that may never be managed (classic SDL then waits for it).
  DISPLAY=$display openbox --startup "touch $work/wm-started" >/dev/null 2>&1 &
  wm=$!
  while [ ! -e "$work/wm-started" ]; do sleep 0.1; done
}

# Ticks of every thread, a line each in order of birth: "tid ticks name".
# The main thread is "main"; SDL's own threads carry names under
# sdl12-compat; threads named like the program are numbered in order.
thread_ticks() {
  main=$(cat /proc/"$1"/comm)
  for t in /proc/"$1"/task/*; do
    tid=${t##*/}
    ticks=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$t/stat" 2>/dev/null) || continue
    name=$(cat "$t/comm" 2>/dev/null) || continue
    echo "$tid $ticks $name"
  done | sort -n | awk -v pid="$1" -v main="$main" '{
    name = substr($0, index($0, $3))
    if ($1 == pid) name = "main"
    else if (name == main) name = "thread" ++n
    sub(/-[0-9]+$/, "-*", name)
    gsub(/ /, "_", name)
    print $1, $2, name
  }'
}

# One run of one program: prints the process's ticks over the run, then the
# ticks of each of its threads in order of birth (main first).
measure() {
  program=$1 lib=$2 video=$3
  env=""
  [ "$video" = dummy ] && env="SDL_VIDEODRIVER=dummy"
  if [ "$lib" = compat ]; then
    set -- scripts/with-sdl12-compat.sh env $env SDL_AUDIODRIVER=dummy DISPLAY="${display:-}" "$program"
  else
    set -- env $env SDL_AUDIODRIVER=dummy DISPLAY="${display:-}" "$program"
  fi
  "$@" >/dev/null 2>&1 &
  wrapper=$!
  sleep 0.5
  # The program itself: env became it, or it runs below the wrapper's shell.
  pid=$wrapper
  [ "$(readlink -f /proc/$pid/exe)" = "$(readlink -f "$program")" ] || pid=$(pgrep -P "$wrapper" || true)
  [ -n "$pid" ] && [ "$(readlink -f /proc/$pid/exe)" = "$(readlink -f "$program")" ] ||
    { echo "did not start: $program" >&2; exit 1; }
  sleep "$SETTLE"
  a=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' /proc/"$pid"/stat)
  thread_ticks "$pid" >"$work/threads.a"
  sleep "$SECONDS_EACH"
  b=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' /proc/"$pid"/stat)
  thread_ticks "$pid" >"$work/threads.b"
  kill -TERM "$pid"
  wait "$wrapper" 2>/dev/null || true
  # Threads of one name (llvmpipe-0, llvmpipe-1, ...) are summed.
  threads=$(awk 'NR == FNR { a[$1] = $2; next }
    { if (!($3 in sum)) order[++n] = $3; sum[$3] += $2 - a[$1] }
    END { for (i = 1; i <= n; i++) if (sum[order[i]]) printf " %s=%d", order[i], sum[order[i]] }' \
    "$work/threads.a" "$work/threads.b")
  echo "$((b - a))$threads"
}

percent() {
  awk -v t="$1" -v hz="$hz" -v s="$SECONDS_EACH" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# The timer floor's program, built on the spot.
floor=$work/timer-floor
printf '%s\n' '#include <SDL.h>' \
  'static Uint32 Nothing(Uint32 interval, void*) { return interval; }' \
  'int main(int, char**) { SDL_Init(SDL_INIT_TIMER); SDL_AddTimer(100, Nothing, 0);' \
  '  for (;;) SDL_Delay(1000); }' |
  c++ -x c++ - -o "$floor" $(pkg-config --cflags --libs sdl)

echo "idle CPU, % of one core: utime + stime over ${SECONDS_EACH} s after ${SETTLE} s," \
  "median of $RUNS runs; clock ticks of 1/$hz s by thread"
echo "machine: $(nproc) cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for case in $CASES; do
  case $case in
    compat-3x) lib=compat video=x ;;
    classic-1x) lib=classic video=x ;;
    classic-dummy) lib=classic video=dummy ;;
    compat-dummy) lib=compat video=dummy ;;
    classic-timer) lib=classic video=dummy ;;
    *) echo "unknown case: $case" >&2; exit 1 ;;
  esac
  if [ "$video" = x ] && [ -z "$xvfb" ]; then start_x; fi
  programs=$*
  [ "$case" = classic-timer ] && programs=$floor
  i=0
  for program in $programs; do : >"$work/runs.$i"; i=$((i + 1)); done
  run=1
  while [ "$run" -le "$RUNS" ]; do
    i=0
    for program in $programs; do
      measure "$program" "$lib" "$video" >>"$work/runs.$i"
      i=$((i + 1))
    done
    run=$((run + 1))
  done
  i=0
  for program in $programs; do
    # The run nearest the median: the middle one in order of its ticks.
    median=$(sort -n "$work/runs.$i" | awk -v n="$RUNS" 'NR == int((n + 1) / 2)')
    all=$(cut -d' ' -f1 "$work/runs.$i" | while read -r t; do percent "$t"; echo; done | tr '\n' ' ')
    [ "$program" = "$floor" ] && program="(timer floor)"
    printf '%-14s %-28s %6s %%   runs: %s  threads:%s\n' "$case" "$program" \
      "$(percent "${median%% *}")" "$all" "${median#* }"
    i=$((i + 1))
  done
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
