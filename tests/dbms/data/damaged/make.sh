#!/usr/bin/env bash
# Makes the damaged design databases kept beside this script. Each is the base
# sample loaded by r83 (pages of 512 bytes, to keep the files small) with one
# value spoiled, as a fuzzer over database files found them: valid SQLite whose
# manager tables hold a value that cannot be right. Before the manager checked
# what it reads back, each of the first five crashed it during a data item
# overwrite or was written to; ROWMAX made a store draw a record number that
# runs into the key's record type; PAGE is damaged on a page no load reads;
# SYNNULL has no synonym name, which the manager never read where a load
# reaches a synonym through its memberships, so that a load linked to it.
# Usage: tests/dbms/data/damaged/make.sh [BUILD_DIR]   (needs sqlite3)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d /tmp/damaged.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$build/sys" "$work/SYS"
cp "$root/sample/dif/base/VESKDIF.001" "$work/VESKDIF.001"
(cd "$work" && "$build/bin/r83" --keys='{F9}{F9}' --date=1987-03-10 --db=BASE.DES \
  --lpt1=REPORT.TXT -- SYS NOPTR </dev/null >/dev/null)
sqlite3 "$work/BASE.DES" "PRAGMA page_size=512; VACUUM;"

# Database keys: (record type index + 1) * 2^40 + row. DITEM is type 0, DSYNONYM 1.
item1=$(( (1 << 40) + 1 ))
spoil() {
  cp "$work/BASE.DES" "$here/$1.DES"
  sqlite3 "$here/$1.DES" "$2"
}
# The first data item's membership in DIREFS (set 0) names set 999, or -1.
spoil SET999 "UPDATE _member SET setno = 999 WHERE setno = 0 AND member = $item1"
spoil SETNEG "UPDATE _member SET setno = -1 WHERE setno = 0 AND member = $item1"
# Its place in DIREFS is one byte long.
spoil SHORTPOS "UPDATE _member SET pos = x'41' WHERE setno = 0 AND member = $item1"
# Members of its synonym set DSLINKS (set 19) of no record type, or of type 2^22 - 1.
spoil TYPE0 "UPDATE _member SET member = 65535 WHERE setno = 19 AND owner = $item1"
spoil TYPEHIGH "UPDATE _member SET member = 4611686018427387904 WHERE setno = 19 AND owner = $item1"
# Every synonym's name set to NULL by hand.
spoil SYNNULL "UPDATE DSYNONYM SET DSNAME = NULL"
# A synonym record numbered 2^63 - 1: SQLite draws the next number at random.
spoil ROWMAX "INSERT INTO DSYNONYM(id, DSNAME) VALUES(9223372036854775807, 'HIGH')"
# The root page of the ENTITY table (which a data item load never reads) overwritten.
cp "$work/BASE.DES" "$here/PAGE.DES"
page=$(sqlite3 "$here/PAGE.DES" "SELECT rootpage FROM sqlite_master WHERE name = 'ENTITY'")
printf '\x55%.0s' $(seq 512) | dd of="$here/PAGE.DES" bs=512 seek=$((page - 1)) conv=notrunc status=none
