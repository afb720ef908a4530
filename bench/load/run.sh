#!/usr/bin/env bash
# Load benchmark of R83, headless, each load timed as the best of three runs:
#  - data items: generated interchange files of 1,000, 10,000 and 99,999 data
#    items (two synonyms and a two-line description each) into a fresh design
#    database; items per second and the ratio of the time per item at the
#    largest size to that at the smallest. The largest default size is 99,999:
#    reference numbers of data items end at 99999, so the 100,000th item of a
#    fresh database would end the load with "Reference number overflow".
#  - logical data structures: 1 and 10 diagrams of 1,000 entities with 10 item
#    uses each and 999 relationships (12,000 objects a diagram, bench/load/
#    gen_lds.sh), loaded into a database that holds their data items already
#    (loaded before, not timed); objects per second and the ratio of the time
#    per object at the largest size to that at the smallest.
# Usage: bench/load/run.sh [BUILD_DIR] [items|lds|all] [SIZES...]
#   (default: build all; SIZES are data items for items, diagrams for lds;
#   sizes without a kind are data items)
set -euo pipefail
case "${1:-}" in
-h|--help) sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
esac
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/packages.sh"
ensure_packages "${PACKAGES_BENCH[@]}"
build=$(cd "${1:-$root/build}" && pwd)
shift || true
kind=all
case "${1:-}" in
items|lds|all) kind=$1; shift ;;
[0-9]*) kind=items ;;  # sizes alone: data items
esac
sizes=("$@")
r83=$build/bin/r83
[ -x "$r83" ] || { echo "no $r83: build first (cmake --build $build)" >&2; exit 1; }
repeats=3

# Runs r83 on the VESKDIF.001 of the work directory: prints the seconds it took.
load() {
  local work=$1 start end status=0
  start=$(date +%s.%N)
  (cd "$work" && "$r83" --keys='{F9}{F9}' --db=VESK.DES --lpt1=REPORT.TXT -- SYS NOPTR >/dev/null) || status=$?
  end=$(date +%s.%N)
  [ "$status" -eq 0 ] || echo "r83 ended with status $status in $work" >&2
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# The best of the repeated loads of the work directory's VESKDIF.001, each on a
# copy of START.DES (a fresh database when there is none).
best_load() {
  local work=$1 best="" secs i
  for ((i = 0; i < repeats; i++)); do
    rm -f "$work/VESK.DES" "$work/REPORT.TXT"
    [ -f "$work/START.DES" ] && cp "$work/START.DES" "$work/VESK.DES"
    secs=$(load "$work")
    best=$(awk -v a="$best" -v b="$secs" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}

# One line of a table: size, objects, seconds; remembers the time per object.
first_per_object="" last_per_object=""
row() {
  local size=$1 objects=$2 secs=$3 per_object
  per_object=$(awk -v s="$secs" -v n="$objects" 'BEGIN { print s * 1000000 / n }')
  [ -z "$first_per_object" ] && first_per_object=$per_object
  last_per_object=$per_object
  printf '%10d %10d %10.2f %12.0f %12.1f\n' "$size" "$objects" "$secs" \
    "$(awk -v s="$secs" -v n="$objects" 'BEGIN { print n / s }')" "$per_object"
}

ratio() {
  printf 'time per %s, largest / smallest size: %.2f\n' "$1" \
    "$(awk -v a="$first_per_object" -v b="$last_per_object" 'BEGIN { print b / a }')"
  first_per_object=""
}

items_bench() {
  local n work
  printf '%10s %10s %10s %12s %12s\n' items objects seconds objects/s us/object
  for n in "$@"; do
    work=$(mktemp -d /tmp/r83-bench.XXXXXX)
    cp -r "$build/sys" "$work/SYS"
    "$root/bench/load/gen.sh" "$n" > "$work/VESKDIF.001"
    row "$n" "$n" "$(best_load "$work")"
    rm -rf "$work"
  done
  ratio item
}

lds_bench() {
  local d work
  printf '%10s %10s %10s %12s %12s\n' diagrams objects seconds objects/s us/object
  for d in "$@"; do
    work=$(mktemp -d /tmp/r83-bench.XXXXXX)
    cp -r "$build/sys" "$work/SYS"
    "$root/bench/load/gen_lds.sh" items "$d" > "$work/VESKDIF.001"
    load "$work" >/dev/null
    mv "$work/VESK.DES" "$work/START.DES"
    "$root/bench/load/gen_lds.sh" diagrams "$d" > "$work/VESKDIF.001"
    # Per diagram: the head, 1,000 entities, 999 relationships, 10,000 item uses.
    row "$d" $((d * 12000)) "$(best_load "$work")"
    rm -rf "$work"
  done
  ratio object
}

if [ "$kind" = items ] || [ "$kind" = all ]; then
  if [ "$kind" = items ] && [ ${#sizes[@]} -gt 0 ]; then items_bench "${sizes[@]}"; else items_bench 1000 10000 99999; fi
fi
[ "$kind" = all ] && echo
if [ "$kind" = lds ] || [ "$kind" = all ]; then
  if [ "$kind" = lds ] && [ ${#sizes[@]} -gt 0 ]; then lds_bench "${sizes[@]}"; else lds_bench 1 10; fi
fi
