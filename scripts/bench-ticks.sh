#!/bin/sh
# The instructions of each phase of accordion-tick-bench (bench/tick_bench.cpp),
# as a table, checked against each phase's ceiling.
#
#   scripts/bench-ticks.sh console BUILD   the console build under qemu-arm's
#                                          ARMv4T model with bench/count_plugin.cpp;
#                                          fails when a phase passes its ceiling
#   scripts/bench-ticks.sh desktop BUILD   the desktop build under callgrind;
#                                          x86-64 counts, printed beside the
#                                          console's ceilings, never failing
set -e
cd "$(dirname "$0")/.."
where=$1
build=$2
work=$build/bench-ticks
rm -rf "$work"
mkdir -p "$work"
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target accordion-tick-bench > "$work/build.log" ||
  { cat "$work/build.log" >&2; exit 1; }
case $where in
console)
  scripts/install-deps.sh qemu-user g++ binutils-arm-linux-gnueabi
  g++ -std=c++17 -O2 -Wall -Wextra -Werror -shared -fPIC -o "$work/count-plugin.so" \
    bench/count_plugin.cpp
  count() { qemu-arm -cpu ti925t -plugin "$work/count-plugin.so,out=$work/counts" "$@"; }
  # The counter against a program whose count is known: between its two
  # marks, 2 x 1000 instructions of the loop and the 3 that end it.
  cat > "$work/known.s" <<'ASM'
	.global _start
_start:	mvn r0, #0
	mov r2, #1
	swi 0x900004
	mov r3, #1000
loop:	subs r3, r3, #1
	bne loop
	mvn r0, #1
	mov r2, #1
	swi 0x900004
	mov r0, #0
	swi 0x900001
ASM
  arm-linux-gnueabi-as -march=armv4t -o "$work/known.o" "$work/known.s"
  arm-linux-gnueabi-ld -o "$work/known" "$work/known.o"
  count "$work/known"
  if [ "$(cat "$work/counts")" != "1 2004" ]; then
    echo "the counting plugin counted $(cat "$work/counts"), not 1 2004" >&2
    exit 1
  fi
  count "$build/accordion-tick-bench" > "$work/phases" 2> "$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  unit="ARMv4T instructions (qemu-arm -cpu ti925t)"
  ;;
desktop)
  scripts/install-deps.sh valgrind
  (cd "$work" && valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file=callgrind.out ../accordion-tick-bench > phases 2> stderr) ||
    { cat "$work/stderr" >&2; exit 1; }
  for dump in "$work"/callgrind.out.*; do
    phase=$(sed -n 's/^desc: Trigger: Client Request: phase-//p' "$dump")
    echo "$phase $(sed -n 's/^summary: //p' "$dump")"
  done > "$work/counts"
  unit="x86-64 instructions (callgrind); the ceilings are the console's"
  ;;
*)
  echo "usage: $0 console|desktop BUILD" >&2
  exit 2
  ;;
esac
echo "$unit"
awk -v where="$where" '
  FNR == NR { count[$1] = $2; next }
  $1 == "phase" {
    name = $4; for (i = 5; i <= NF; ++i) name = name " " $i
    over = where == "console" && $3 > 0 && count[$2] > $3
    ceiling = ($3 > 0) ? "ceiling " $3 : ""
    printf "  %-38s %10d   %s%s\n", name, count[$2], ceiling, (over ? "  OVER" : "")
    if (!($2 in count)) missing = 1
    failed = failed || over
  }
  END { if (missing) print "  a phase was not counted"; exit failed || missing }
' "$work/counts" "$work/phases"
