#!/bin/sh
# The search's cost on the console's CPU: the instructions the console build
# of accordion-solve (its own runtime, ARMv4T) executes under
# `qemu-arm -cpu ti925t` for the fresh deals of seeds 1-20, and the time at
# 200 MHz. Counted from qemu's own logs: each translated block's instructions
# once (in_asm), times the runs of that block (exec, unchained so that every
# run is logged).
#
#   bench/solve-console.sh     (after `make gp2x`; GP2X_BUILD as for it)
set -e
cd "$(dirname "$0")/.."
build=${GP2X_BUILD:-build-gp2x}
cmake --build "$build" --target accordion-solve -j "${JOBS:-$(nproc)}" > /dev/null
work=$build/solve-console
mkdir -p "$work"
# Blocks by their first address and length; each logged run adds its length.
cat > "$work/count.awk" <<'AWK'
/^IN:/ { block = ""; next }
/^0x[0-9a-f]+:/ { if (block == "") { block = $1; size[block] = 0 } size[block]++; next }
/^Trace/ { block = ""; split($4, f, "/"); total += size["0x" f[2] ":"]; next }
/^$/ { block = "" }
END { printf "%d\n", total }
AWK
# The instructions of one run of the console's accordion-solve.
count() {
  rm -f "$work/log"
  mkfifo "$work/log"
  awk -f "$work/count.awk" "$work/log" > "$work/count" &
  counter=$!
  qemu-arm -cpu ti925t -d in_asm,exec,nochain -D "$work/log" "$build/accordion-solve" "$@" \
    > "$work/answer"
  wait "$counter"
  rm -f "$work/log"
  cat "$work/count"
}
# The program without a search: start-up, the table of failed positions
# zeroed once (as the game's search thread does when it starts), the
# printing. Each seed's count is given without it.
base=$(count --position "AH /")
echo "the program around the search: $base instructions"
: > "$work/counts"
for seed in $(seq 1 20); do
  total=$(count --seed "$seed")
  echo "seed $seed $(grep -E '^(result|positions)' "$work/answer" | tr '\n' ' ')instructions $((total - base))" |
    tee -a "$work/counts"
done
# The median of twenty is the mean of the tenth and the eleventh; the time at
# 200 MHz for a CPI of 1.5 (and 3, were every table look-up to miss the cache).
awk '{ print $NF }' "$work/counts" | sort -n | awk '
  { v[NR] = $1 } END {
    m = (v[10] + v[11]) / 2
    printf "median %.1f M instructions, at 200 MHz %.0f ms (CPI 1.5) to %.0f ms (CPI 3); most %.1f M, %.0f to %.0f ms\n",
      m / 1e6, m * 1.5 / 2e5, m * 3 / 2e5, v[NR] / 1e6, v[NR] * 1.5 / 2e5, v[NR] * 3 / 2e5 }'
