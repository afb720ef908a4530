#!/usr/bin/env bash
# Writes a design interchange volume of one "RLN" group of N relations to
# stdout: pairs of a RAW relation with three fields and the SUP relation derived
# from it (an RLNTO link) with four fields; with an odd N the last relation is a
# RAW one alone. ORDER "sorted" names the relations in ascending order,
# "random" in a scrambled order. The fields' synonyms are drawn from SYNONYMS
# names (default N / 4, at least 500), so that a synonym is a field of about
# 7N / (2 SYNONYMS) relations.
# ORDER "ladder" writes relations that share their derivations instead: a RAW
# relation TOP derives the SUP relations L1A and L1B, and each of LkA and LkB
# derives both L(k+1)A and L(k+1)B, for (N - 1) / 2 levels, each relation with
# one field of a synonym of its own. Every relation below the first level thus
# has two sources, and there are 2^levels paths from TOP to the last level.
# Usage: bench/load/rln_gen.sh N sorted|random|ladder [SYNONYMS] > VESKDIF.001
set -euo pipefail
n=${1:?usage: rln_gen.sh N sorted|random|ladder [SYNONYMS]}
order=${2:?usage: rln_gen.sh N sorted|random|ladder [SYNONYMS]}
synonyms=${3:-$(( n / 4 > 500 ? n / 4 : 500 ))}
if [ "$order" = ladder ]; then
  awk -v levels=$(( (n - 1) / 2 )) 'BEGIN {
    ORS = "\r\n"
    print "V3.2"
    print "$GROUP RLN BENCH:LADDER"
    relation("RAW", "TOP", 1)
    for (k = 1; k <= levels; k++) {
      relation("SUP", "L" k "A", k + 1)
      relation("SUP", "L" k "B", k + 1)
    }
    print "$GROUPEND"
    print "$END"
  }
  function relation(type, name, below) {
    print "$RLN " type
    if (below <= levels) {
      print "$OWNER RLN RLNTO:SUP.L" below "A"
      print "$OWNER RLN RLNTO:SUP.L" below "B"
    }
    print "%RLNAME " name
    if (type == "SUP") {
      print "%RLSTATE 1NF"
      print "%RLNORMLV 1"
    }
    print "$$"
    print "$RFE"
    print "$OWNER DSYNONYM F_" name
    print "%RFKEY K"
    print "$$"
  }'
  exit 0
fi
awk -v n="$n" -v order="$order" -v pool="$synonyms" 'BEGIN {
  ORS = "\r\n"
  print "V3.2"
  print "$GROUP RLN BENCH:RELATIONS"
  pairs = int((n + 1) / 2)
  for (k = 1; k <= pairs; k++) {
    if (order == "sorted") name = sprintf("%06d", k)
    else name = sprintf("%08X", (k * 2654435761) % 4294967296)
    print "$RLN RAW"
    if (2 * k <= n) print "$OWNER RLN RLNTO:SUP.S_" name
    print "%RLNAME R_" name
    print "%DESC \047Generated relation\047"
    print "$$"
    for (f = 0; f < 3; f++) field("F_" ((k * 7 + f) % pool), f == 0)
    if (2 * k > n) continue
    print "$RLN SUP"
    print "%RLNAME S_" name
    print "%RLSTATE 1NF"
    print "%RLNORMLV 1"
    print "$$"
    for (f = 0; f < 4; f++) field("F_" ((k * 7 + f) % pool), f == 0)
  }
  print "$GROUPEND"
  print "$END"
}
function field(synonym, key) {
  print "$RFE"
  print "$OWNER DSYNONYM " synonym
  if (key) print "%RFKEY K"
  print "$$"
}'
