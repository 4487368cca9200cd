#!/bin/sh
# The search's cost on the console's CPU: the instructions an ARM build of
# the search executes under qemu-arm for the fresh deals of seeds 1-20, and
# the time at 200 MHz. Counted from qemu's own logs: each translated block's
# instructions once (in_asm), times the runs of that block (exec, unchained
# so that every run is logged). Debian's armel C and C++ libraries are built
# for ARMv5TE, which the ARMv4T ti925t model cannot run, so the count runs on
# the arm926 model; the search itself is compiled for ARMv4T.
#
#   bench/solve-console.sh [BUILD]    (BUILD holds accordion-solve; default build)
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
work=$build/solve-console
mkdir -p "$work"
scripts/install-deps.sh g++-arm-linux-gnueabi qemu-user
arm-linux-gnueabi-g++ -O2 -march=armv4t -marm -std=c++17 -static -Isrc -I/usr/include/SDL \
  -D_GNU_SOURCE=1 bench/solve_console.cpp src/game_solve.cpp -o "$work/solve-console"
# Blocks by their first address and length; each logged run adds its length.
cat > "$work/count.awk" <<'AWK'
/^IN:/ { block = ""; next }
/^0x[0-9a-f]+:/ { if (block == "") { block = $1; size[block] = 0 } size[block]++; next }
/^Trace/ { block = ""; split($4, f, "/"); total += size["0x" f[2] ":"]; next }
/^$/ { block = "" }
END { printf "%d\n", total }
AWK
: > "$work/counts"
for seed in $(seq 1 20); do
  table=$("$build/accordion-solve" --seed "$seed" | sed -n 's/^row //p; s/^stock /\/ /p' | tr '\n' ' ')
  rm -f "$work/log"
  mkfifo "$work/log"
  awk -f "$work/count.awk" "$work/log" > "$work/count" &
  counter=$!
  # shellcheck disable=SC2086
  qemu-arm -cpu arm926 -d in_asm,exec,nochain -D "$work/log" "$work/solve-console" $table > "$work/answer"
  wait "$counter"
  echo "seed $seed $(cat "$work/answer") instructions $(cat "$work/count")" | tee -a "$work/counts"
done
rm -f "$work/log"
# The median of twenty is the mean of the tenth and the eleventh; the time at
# 200 MHz for a CPI of 1.5 (and 3, were every table look-up to miss the cache).
awk '{ print $NF }' "$work/counts" | sort -n | awk '
  { v[NR] = $1 } END {
    m = (v[10] + v[11]) / 2
    printf "median %.1f M instructions, at 200 MHz %.0f ms (CPI 1.5) to %.0f ms (CPI 3); most %.1f M, %.0f to %.0f ms\n",
      m / 1e6, m * 1.5 / 2e5, m * 3 / 2e5, v[NR] / 1e6, v[NR] * 1.5 / 2e5, v[NR] * 3 / 2e5 }'
