#!/usr/bin/env bash
# Writes a design interchange volume for the logical data structure benchmark to
# stdout, CR LF lines:
#   gen_lds.sh items D      one "DTINV" group of the data items that D diagrams
#                           use: 1,000 per diagram, one synonym each;
#   gen_lds.sh diagrams D   D "LDSDIAG" groups, each a diagram of 1,000 entities
#                           (a one-line description each) joined in a chain by
#                           999 relationships, every entity with 10 item uses of
#                           the diagram's data items, each item used by 10
#                           entities; the first four uses of an entity form its
#                           key (composite 1) and a composite 2, which the key
#                           and composite rules keep.
# Usage: bench/load/gen_lds.sh items|diagrams D > VESKDIF.001
set -euo pipefail
what=${1:?usage: gen_lds.sh items|diagrams D}
d=${2:?usage: gen_lds.sh items|diagrams D}
case "$what" in
items)
  awk -v d="$d" 'BEGIN {
    ORS = "\r\n"
    print "V3.2"
    print "$GROUP DTINV BENCH:LDSITEMS"
    for (g = 1; g <= d; g++)
      for (i = 0; i < 1000; i++) {
        print "$DITEM"
        printf "$DETAIL DSYNONYM D%02d_ITEM_%03d\r\n", g, i
        print "%DILENGTH 8"
        print "%DIFORMAT \047CHARACTER\047"
        print "$$"
      }
    print "$GROUPEND"
    print "$END"
  }'
  ;;
diagrams)
  awk -v d="$d" 'BEGIN {
    ORS = "\r\n"
    print "V3.2"
    for (g = 1; g <= d; g++) {
      printf "$GROUP LDSDIAG BENCH:DIAGRAM_%02d\r\n", g
      print "$LDSDIAG"
      printf "%%LDSDESC \047Generated diagram %d\047\r\n", g
      print "%LDSAMEND 19870305"
      print "$$"
      for (e = 0; e < 1000; e++) {
        print "$ENTITY"
        printf "%%ENNAME ENTITY_%03d\r\n", e
        print "%ENLENGTH 80"
        print "%ENDATE 19870305"
        printf "%%DESC \047Generated entity %d of diagram %d\047\r\n", e, g
        print "$$"
        if (e > 0) {
          print "$RELNSHIP"
          printf "$OWNER RELFROM ENTITY_%03d\r\n", e - 1
          printf "$OWNER RELTO ENTITY_%03d\r\n", e
          printf "%%RENAME LINK_%03d\r\n", e
          print "%REMAXOC \047MANY\047"
          print "$$"
        }
        for (j = 0; j < 10; j++) {
          print "$EDIXR"
          printf "$OWNER ENTITY DIAGRAM_%02d.ENTITY_%03d\r\n", g, e
          printf "$OWNER DSYNONYM D%02d_ITEM_%03d\r\n", g, (e + 100 * j) % 1000
          print "%EDUSAGE \047Generated use\047"
          if (j < 2) { print "%EDKEY Y"; print "%EDCOMP 1" }
          else if (j < 4) print "%EDCOMP 2"
          print "$$"
        }
      }
      print "$GROUPEND"
    }
    print "$END"
  }'
  ;;
*)
  echo "usage: gen_lds.sh items|diagrams D" >&2
  exit 2
  ;;
esac
