#!/usr/bin/env bash
# Writes a design interchange volume of one "RLN" group holding one RAW
# relation with N fields to stdout, and with "derived" also a SUP relation
# derived from it (an RLNTO link) with the same N fields. Each field names a
# synonym of its own (F_1 .. F_N), which the load makes with its data item:
# the relation joins N occurrences of RAWSYN (and the SUP relation N of RLNSYN).
# Usage: bench/load/rln_wide_gen.sh N [derived] > VESKDIF.001
set -euo pipefail
n=${1:?usage: rln_wide_gen.sh N [derived]}
derived=${2:-}
awk -v n="$n" -v derived="$derived" 'BEGIN {
  ORS = "\r\n"
  print "V3.2"
  print "$GROUP RLN BENCH:WIDE"
  print "$RLN RAW"
  if (derived == "derived") print "$OWNER RLN RLNTO:SUP.S_WIDE"
  print "%RLNAME R_WIDE"
  print "%DESC \047Generated relation\047"
  print "$$"
  fields()
  if (derived == "derived") {
    print "$RLN SUP"
    print "%RLNAME S_WIDE"
    print "%RLSTATE 1NF"
    print "%RLNORMLV 1"
    print "$$"
    fields()
  }
  print "$GROUPEND"
  print "$END"
}
function fields(f) {
  for (f = 1; f <= n; f++) {
    print "$RFE"
    print "$OWNER DSYNONYM F_" f
    if (f == 1) print "%RFKEY K"
    print "$$"
  }
}'
