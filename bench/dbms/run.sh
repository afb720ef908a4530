#!/usr/bin/env bash
# The database manager's benchmark beside its floor: runs dbms_bench (the
# load-shaped mix, each command's cost, stores into one occurrence) and
# dbms_floor (the same mix in plain SQLite) at the same sizes, and prints the
# manager's time over the floor's at each size.
# Usage: bench/dbms/run.sh [BUILD_DIR] [RECORDS...]   (default: build 10000 199998 1000000)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 199998 1000000)
for exe in dbms_bench dbms_floor; do
  [ -x "$build/bin/$exe" ] || { echo "no $build/bin/$exe: build first (cmake --build $build)" >&2; exit 1; }
done
list=$(IFS=,; echo "${sizes[*]}")
bench=$("$build/bin/dbms_bench" --mix="$list")
floor=$("$build/bin/dbms_floor" "${sizes[@]}")
printf '%s\n\n%s\n\n' "$bench" "$floor"
echo "Manager over floor, load-shaped mix"
printf '%10s %12s %12s %8s\n' records manager_s floor_s ratio
for n in "${sizes[@]}"; do
  m=$(printf '%s\n' "$bench" | awk -v n="$n" '$1 == n && NF == 8 { print $3; exit }')
  f=$(printf '%s\n' "$floor" | awk -v n="$n" '$1 == n && NF == 4 { print $3; exit }')
  awk -v n="$n" -v m="$m" -v f="$f" 'BEGIN { printf "%10d %12.2f %12.2f %8.2f\n", n, m, f, m / f }'
done
