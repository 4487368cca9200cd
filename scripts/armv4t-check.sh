#!/bin/sh
# Counts the instructions in ARM objects and static libraries that an ARMv4T
# CPU such as the console's ARM920T does not have (ARMv5 and later: clz, blx,
# ldrd/strd, pld, the DSP multiplies and saturating adds, coprocessor forms,
# ARMv6's exclusive loads, byte reversal and extension, ARMv6T2's movw/movt
# and bit fields, barriers). One line per file: count, then name; the status
# is the number of files that have any.
#
#   scripts/armv4t-check.sh FILE.o|FILE.a|PROGRAM...
#
# OBJDUMP names another ARM objdump than Debian's arm-linux-gnueabi-objdump.
set -e
cond='(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?'
v5="clz|blx|ldrd|strd|pld|pli|smul[bt][bt]|smulw[bt]|smla[bt][bt]|smlaw[bt]|smlal[bt][bt]|qd?add|qd?sub|bkpt|mcrr2?|mrrc2?|ldc2l?|stc2l?|mcr2|mrc2|cdp2"
v6="ldrexd?|strexd?|ldrex[bh]|strex[bh]|clrex|rev|rev16|revsh|rbit|[su]xta?[bh]|[su]xta?b16|pkhbt|pkhtb|sel|u?q?sat|[su]sat16|[su]h?q?(add|sub)(8|16)|[su]h?q?(asx|sax|addsubx|subaddx)|smuad|smusd|smlald?|smlsld?|smmul|smmla|smmls|umaal|usada?8|movw|movt|[su]bfx|bfi|bfc|mls|dmb|dsb|isb|sev|wfe|wfi|yield|cps|srs|rfe|setend|ldrex|ldrht|strht|sdiv|udiv"
bad=0
for f in "$@"; do
  n=$("${OBJDUMP:-arm-linux-gnueabi-objdump}" -d "$f" | awk -F'\t' 'NF >= 3 { print $3 }' |
      grep -Ec "^($v5|$v6)$cond(\.w|\.n)?\$" || true)
  echo "$n $f"
  [ "$n" -eq 0 ] || bad=$((bad + 1))
done
exit $bad
