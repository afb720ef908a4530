#!/usr/bin/env bash
# The database manager's benchmark beside its floor: runs dbms_bench (the
# load-shaped mix, each command's cost, stores into one occurrence) and
# dbms_floor (the same mix in plain SQLite) at the same sizes, and prints the
# manager's processor time over the floor's at each size, the best of
# REPEAT runs of each (processor time, so that other programs on the machine
# weigh little).
# Usage: bench/dbms/run.sh [BUILD_DIR] [RECORDS...]   (default: build 10000 199998 1000000)
#        REPEAT=N (default 3) runs of each program at each size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/packages.sh"
ensure_packages "${PACKAGES_BENCH[@]}"
build=$(cd "${1:-$root/build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 199998 1000000)
repeat=${REPEAT:-3}
for exe in dbms_bench dbms_floor; do
  [ -x "$build/bin/$exe" ] || { echo "no $build/bin/$exe: build first (cmake --build $build)" >&2; exit 1; }
done
list=$(IFS=,; echo "${sizes[*]}")
"$build/bin/dbms_bench" --mix="$list"
echo
"$build/bin/dbms_floor" "${sizes[@]}"
echo
echo "Manager over floor, load-shaped mix (best of $repeat, processor seconds)"
printf '%10s %12s %12s %8s\n' records manager floor ratio
for n in "${sizes[@]}"; do
  best_m="" best_f=""
  for ((i = 0; i < repeat; i++)); do
    m=$("$build/bin/dbms_bench" --mix="$n" --costs=2 --stores=2 | awk -v n="$n" '$1 == n && NF == 9 { print $4; exit }')
    f=$("$build/bin/dbms_floor" "$n" | awk -v n="$n" '$1 == n && NF == 5 { print $4; exit }')
    best_m=$(awk -v a="$m" -v b="$best_m" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_f=$(awk -v a="$f" -v b="$best_f" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  awk -v n="$n" -v m="$best_m" -v f="$best_f" 'BEGIN { printf "%10d %12.2f %12.2f %8.2f\n", n, m, f, m / f }'
done
