#!/usr/bin/env bash
# Relation load benchmark of R83: loads generated "RLN" groups (bench/load/
# rln_gen.sh: RAW relations with three fields, each with a derived SUP relation
# of four fields) headless into a fresh design database and reports, per case,
# the time per relation of the load (in-process, without the commit at the end)
# and of the whole run, and the depth of the relation name tree; then the ratio
# of the time per relation of the largest random case to the 10,000 one. A
# "ladder" case (relations that share their derivations, 60 levels in the
# default case of 121 relations) measures the derivation walk: its time must
# grow with the relations, not with the 2^levels paths through them.
# The largest default size is 99,999: reference numbers of relations end at
# 99999, so the 100,000th relation of a fresh database would end the load with
# "Reference number overflow".
# Usage: bench/load/rln.sh [BUILD_DIR] [CASES...]   (a case is N:ORDER or
#        N:ORDER:SYNONYMS, ORDER sorted, random or ladder, SYNONYMS as
#        rln_gen.sh takes it; default: build 10000:random 10000:sorted
#        99999:random 121:ladder)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/packages.sh"
ensure_packages "${PACKAGES_BENCH[@]}"
build=$(cd "${1:-$root/build}" && pwd)
shift || true
cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(10000:random 10000:sorted 99999:random 121:ladder)
bench=$build/bin/rln_bench
[ -x "$bench" ] || { echo "no $bench: build first (cmake --build $build)" >&2; exit 1; }

printf '%10s %8s %10s %12s %10s %12s %11s\n' relations order load_s us/relation total_s us/relation tree_depth
first_random="" last_random=""
for c in "${cases[@]}"; do
  IFS=: read -r n order synonyms <<<"$c"
  work=$(mktemp -d /tmp/r83-rlnbench.XXXXXX)
  cp -r "$build/sys" "$work/SYS"
  "$root/bench/load/rln_gen.sh" "$n" "$order" ${synonyms:+"$synonyms"} > "$work/VESKDIF.001"
  start=$(date +%s.%N)
  status=0
  (cd "$work" && "$bench" --keys='{F9}{F9}' --db=VESK.DES --lpt1=REPORT.TXT \
     -- SYS NOPTR >/dev/null 2>"$work/figures") || status=$?
  end=$(date +%s.%N)
  [ "$status" -eq 0 ] || { echo "the load of $c ended with status $status:" >&2; cat "$work/figures" >&2; }
  read -r _ load _ depth < <(grep load_seconds "$work/figures")
  total=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  per=$(awk -v s="$load" -v n="$n" 'BEGIN { print s * 1000000 / n }')
  per_total=$(awk -v s="$total" -v n="$n" 'BEGIN { print s * 1000000 / n }')
  printf '%10d %8s %10.2f %12.1f %10.2f %12.1f %11d\n' "$n" "$order" "$load" "$per" "$total" "$per_total" "$depth"
  if [ "$order" = random ]; then
    [ -z "$first_random" ] && first_random=$per
    last_random=$per
  fi
  rm -rf "$work"
done
if [ -n "$first_random" ]; then
  printf 'time per relation, largest / first random case: %.2f\n' \
    "$(awk -v a="$first_random" -v b="$last_random" 'BEGIN { print b / a }')"
fi
