#!/usr/bin/env bash
# Load benchmark of R83: loads generated interchange files of 1,000, 10,000 and
# 100,000 data items (two synonyms and a two-line description each) headless
# into a fresh design database and reports items per second and the ratio of
# the time per item at the largest size to that at the smallest.
# The largest default size is 99,999: reference numbers of data items end at
# 99999, so the 100,000th item of a fresh database would end the load with
# "Reference number overflow".
# Usage: bench/load/run.sh [BUILD_DIR] [SIZES...]   (default: build 1000 10000 99999)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 99999)
r83=$build/bin/r83
[ -x "$r83" ] || { echo "no $r83: build first (cmake --build $build)" >&2; exit 1; }

first_per_item=""
printf '%10s %10s %12s %14s\n' items seconds items/s us/item
for n in "${sizes[@]}"; do
  work=$(mktemp -d /tmp/r83-bench.XXXXXX)
  cp -r "$build/sys" "$work/SYS"
  "$root/bench/load/gen.sh" "$n" > "$work/VESKDIF.001"
  start=$(date +%s.%N)
  status=0
  (cd "$work" && "$r83" --keys='{F9}{F9}' --db=VESK.DES --lpt1=REPORT.TXT -- SYS NOPTR >/dev/null) || status=$?
  [ "$status" -eq 0 ] || echo "r83 ended with status $status on $n items" >&2
  end=$(date +%s.%N)
  secs=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  per_item=$(awk -v s="$secs" -v n="$n" 'BEGIN { print s * 1000000 / n }')
  rate=$(awk -v s="$secs" -v n="$n" 'BEGIN { print n / s }')
  [ -z "$first_per_item" ] && first_per_item=$per_item
  printf '%10d %10.2f %12.0f %14.1f\n' "$n" "$secs" "$rate" "$per_item"
  last_per_item=$per_item
  rm -rf "$work"
done
printf 'time per item, largest / smallest size: %.2f\n' "$(awk -v a="$first_per_item" -v b="$last_per_item" 'BEGIN { print b / a }')"
