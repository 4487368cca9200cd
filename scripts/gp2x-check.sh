#!/bin/sh
# Checks a console program, every instruction of it, against what the GP2X's
# kernel (Linux 2.4.25, old-ABI system calls only) and CPU (ARM920T, ARMv4T,
# no FPU) can run; fails on any breach:
#
#   - every system call an old-ABI swi 0x900000+N (none the EABI's svc 0,
#     none of ARM's private 0x9f0000 calls) whose N the Linux 2.4 ARM table
#     in scripts/gp2x-syscalls.txt has, and none of those whose 64-bit
#     argument the C library would pass the EABI way;
#   - no reference to the kernel helper page (0xffff0f60-0xffff0fff: its
#     barrier, cmpxchg and get_tls entries at 0xffff0fa0, 0xffff0fc0 and
#     0xffff0fe0, which Linux 2.6.12 brought);
#   - no Thumb code, and no instruction the ARM920T lacks (ARMv5 and later,
#     VFP, iWMMXt, the FPA floating point coprocessor's), except in the
#     functions named below, which never run;
#   - readelf -A shows Tag_CPU_arch: v4T; the ELF header is one Linux 2.4's
#     ARM loader takes, of a static program.
#
#   scripts/gp2x-check.sh PROGRAM GPE
#
# PROGRAM is the linked program before stripping (its mapping symbols tell
# code from the literal data between it), GPE the package's stripped copy:
# the check holds for GPE because its code and data are PROGRAM's, byte for
# byte, which it checks first.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
program=$1 gpe=$2
objdump=arm-linux-gnueabi-objdump
failed=0
breach() {
  echo "BREACH: $*"
  failed=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same bytes in every section that is loaded.
for s in $(readelf -SW "$gpe" | awk '$2 ~ /^\./ && $0 ~ / [WAX]+ / { print $2 }'); do
  arm-linux-gnueabi-objcopy -O binary -j "$s" "$program" "$work/a" 2> /dev/null
  arm-linux-gnueabi-objcopy -O binary -j "$s" "$gpe" "$work/b" 2> /dev/null
  cmp -s "$work/a" "$work/b" || breach "$s of $gpe is not $program's"
done

# Only the instructions: mapping symbols ($a code, $d data) tell them apart.
$objdump -d --no-show-raw-insn "$program" > "$work/code"

# The unwinder's iWMMXt and VFP register saves and restores: libgcc's
# unwinder reaches them only for a frame whose unwinding table says it saved
# those registers, and soft-float ARMv4T code saves none.
allowed="__gnu_Unwind_Save_VFP __gnu_Unwind_Restore_VFP __gnu_Unwind_Save_VFP_D __gnu_Unwind_Restore_VFP_D
__gnu_Unwind_Save_VFP_D_16_to_31 __gnu_Unwind_Restore_VFP_D_16_to_31 __gnu_Unwind_Save_WMMXD
__gnu_Unwind_Restore_WMMXD __gnu_Unwind_Save_WMMXC __gnu_Unwind_Restore_WMMXC"

awk -v allowed="$allowed" '
  BEGIN { n = split(allowed, a, /[ \n]+/); for (i = 1; i <= n; ++i) ok[a[i]] = 1 }
  /^[0-9a-f]+ <.*>:$/ { fn = $2; gsub(/[<>:]/, "", fn); next }
  NF >= 2 && $1 ~ /^[0-9a-f]+:$/ {
    line = $0; sub(/^[ \t]*[0-9a-f]+:[ \t]*/, "", line)
    split(line, w, /[ \t]+/); op = w[1]
    if (op ~ /^(svc|swi)/) print "SVC", fn, line
    if (op ~ /^(clz|blx|ldrd|strd|pld|pli|smul[bt][bt]|smulw[bt]|smla[bt][bt]|smlaw[bt]|smlal[bt][bt]|qd?add|qd?sub|bkpt|mcrr2?|mrrc2?|ldc2l?|stc2l?|mcr2|mrc2|cdp2|ldrex[bhd]?|strex[bhd]?|clrex|rev|rev16|revsh|rbit|[su]xta?[bh]|[su]xta?b16|pkhbt|pkhtb|sel|[su]sat|[su]sat16|[su]h?q?(add|sub)(8|16)|[su]h?q?(asx|sax|addsubx|subaddx)|smuad|smusd|smlald|smlsld|smmul|smmla|smmls|umaal|usada?8|movw|movt|[su]bfx|bfi|bfc|mls|dmb|dsb|isb|sev|wfe|wfi|yield|cps|srs|rfe|setend|sdiv|udiv|v[a-z]+|fldm[a-z]*|fstm[a-z]*|fmrx|fmxr|wldr[bhwd]|wstr[bhwd]|tmcr|tmrc)(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?(\.[a-z0-9.]+)?$/ ||
        op ~ /^(ldf|stf|lfm|sfm|adf|suf|rsf|muf|dvf|rdf|pow|rpw|rmf|fml|fdv|frd|pol|mvf|mnf|abs|rnd|sqt|log|lgn|exp|sin|cos|tan|asn|acs|atn|urd|nrm|flt|fix|wfs|rfs|wfc|rfc|cmf|cnf|cmfe|cnfe)(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?[sdep]?[pmz]?$/)
      print (fn in ok ? "ALLOWED" : "V5"), fn, line
    if (op ~ /^mvn/ && line ~ /#61440([^0-9]|$)/) print "HELPER", fn, line
  }' "$work/code" > "$work/found"

syscalls=$(awk '$1 == "SVC" { print $NF }' "$work/found" | sort -u)
for imm in $syscalls; do
  case $imm in
    0x009[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]) ;;
    *) breach "not an old-ABI system call: svc $imm ($(awk -v i="$imm" '$1 == "SVC" && $NF == i { print $2 }' "$work/found" | sort -u | tr '\n' ' '))"; continue ;;
  esac
  n=$((imm - 0x900000))
  grep -qx "$n [a-z0-9_]*" "$here/scripts/gp2x-syscalls.txt" || breach "system call $n is not in Linux 2.4's ARM table"
  # A 64-bit argument goes to the old ABI's kernel in the next two registers,
  # to an EABI one in an even pair: the C library's stubs pass these the
  # EABI way (pread and pwrite, 180 and 181, have stubs of their own).
  case $n in 193 | 194 | 225) breach "system call $n takes a 64-bit argument, which its stub passes the EABI way" ;; esac
done
echo "system calls: $(for imm in $syscalls; do case $imm in 0x009*) printf '%d ' $((imm - 0x900000)) ;; esac; done)"

if grep -q "^V5 " "$work/found"; then
  sed -n 's/^V5 /BREACH: not ARMv4T, in /p' "$work/found"
  failed=1
fi
if grep -q "^ALLOWED " "$work/found"; then
  echo "not ARMv4T, in code that never runs: $(awk '$1 == "ALLOWED" { print $2 }' "$work/found" | sort | uniq -c |
    awk '{ printf "%s %d, ", $2, $1 }' | sed 's/, $//')"
fi
if grep -q "^HELPER " "$work/found"; then
  sed -n 's/^HELPER /BREACH: the kernel helper page address built, in /p' "$work/found"
  failed=1
fi

# A helper page address as data: in any loaded section, at any word.
for s in $(readelf -SW "$gpe" | awk '$2 ~ /^\./ && $0 ~ / [WAX]+ / && $3 != "NOBITS" { print $2 }'); do
  arm-linux-gnueabi-objcopy -O binary -j "$s" "$gpe" "$work/section" 2> /dev/null
  od -An -v -tx4 -w4 "$work/section" | grep -q "ffff0f[6-9a-f][0-9a-f]" &&
    breach "a word in $s names the kernel helper page"
done

readelf -sW "$program" | awk '$8 ~ /^\$t/ { found = 1 } END { exit !found }' && breach "Thumb code"
# What Linux's ARM ELF loader of that time checks (elf_check_arch in
# asm-arm/elf.h): an ARM machine, an entry point in ARM state, and not the
# 26-bit APCS flag (EF_ARM_APCS26, 0x08); and a static program, with no
# interpreter to load.
header=$(readelf -hW "$gpe")
echo "$header" | grep -q "Machine: *ARM$" || breach "not an ARM program"
echo "$header" | grep -q "Type: *EXEC" || breach "not an executable"
entry=$(echo "$header" | awk '/Entry point address:/ { print $4 }')
flags=$(echo "$header" | awk '/Flags:/ { print $2 }' | tr -d ,)
[ $((entry & 3)) = 0 ] || breach "entry point $entry is not in ARM state"
[ $((flags & 0x08)) = 0 ] || breach "ELF flags $flags ask for the 26-bit APCS"
readelf -lW "$gpe" | grep -q "INTERP" && breach "it asks for a program interpreter: not static"
readelf -A "$gpe" | grep -q "Tag_CPU_arch: v4T$" || breach "readelf -A: $(readelf -A "$gpe" | grep Tag_CPU_arch:)"

[ "$failed" = 0 ] && echo "$gpe: every check holds"
exit $failed
