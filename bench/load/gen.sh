#!/usr/bin/env bash
# Writes a design interchange volume of N data items to stdout: one "DTINV"
# group, each item with two synonyms and a two-line description, CR LF lines.
# Usage: bench/load/gen.sh N > VESKDIF.001
set -euo pipefail
n=${1:?usage: gen.sh N}
awk -v n="$n" 'BEGIN {
  ORS = "\r\n"
  print "V3.2"
  print "$GROUP DTINV BENCH:ITEMS"
  for (i = 1; i <= n; i++) {
    print "$DITEM"
    printf "$DETAIL DSYNONYM ITEM_%06d\r\n", i
    printf "$DETAIL DSYNONYM ALIAS_%06d\r\n", i
    print "%DIAMEND 19870305"
    print "%DILENGTH 8"
    print "%DIFORMAT \047NUMERIC\047"
    print "%DIPIC \0479(8)\047"
    printf "%%DESC \047Generated data item number %d, first line\047-\r\n", i
    print "\047of its description, and the second line.\047"
    print "$$"
  }
  print "$GROUPEND"
  print "$END"
}'
