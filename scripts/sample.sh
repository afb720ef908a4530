#!/usr/bin/env bash
# Runs the loader R83 on the bundled sample, interactively on this terminal, in
# a fresh work directory with a new design database. A first load of
# sample/dif/base (headless) puts some data items in the database, so that the
# sample shows every kind of outcome. On the screens: choose the drive (C, the
# work directory) and the kinds, then F9 on the kinds screen starts the load.
# At the end the script names the printed report and the database and counts
# what each kind of design object left in it; its exit status is that of r83
# (0 for a finished load or Esc in the dialog).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${PACKAGES_BUILD[@]}"
# Only the programs, the tools and the system directory: the tests and the
# benchmarks (and their packages) are scripts/test.sh's.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWORKBENCH_TESTS=OFF -DWORKBENCH_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"

work=$(mktemp -d /tmp/r83-sample.XXXXXX)
cp -r build/sys "$work/SYS"
cp sample/dif/VESKDIF.001 "$work/VESKDIF.001"
mkdir "$work/BASE"
cp sample/dif/base/VESKDIF.001 "$work/BASE/VESKDIF.001"

cd "$work"
# Whatever happens to r83 (a signal, a crash), the terminal gets its settings
# back; after a program that did not end by itself, the full-screen mode is left
# and the cursor shown again.
tty_settings=""
[ -t 0 ] && tty_settings=$(stty -g)
restore_terminal() {
  [ -n "$tty_settings" ] || return 0
  stty "$tty_settings"
  if [ "${1:-0}" -gt 128 ] && [ -t 1 ]; then
    tput rmcup 2>/dev/null || true
    tput cnorm 2>/dev/null || true
  fi
}
trap 'restore_terminal 129' EXIT
# The first load: drive D (the BASE folder), every kind in mode M. Headless: its
# keys come from the script and it never reads this terminal.
first=0
"$root/build/bin/r83" --keys='D{ENTER}{F9}' --drive="D:$work/BASE" --db=VESK.DES \
  --lpt1="$work/BASE/REPORT.TXT" -- SYS 'SYS\MATRIX' </dev/null >"$work/BASE/r83.out" 2>&1 || first=$?
if [ "$first" -ne 0 ]; then
  echo "The first load (sample/dif/base, in $work) ended with status $first:" >&2
  cat "$work/BASE/r83.out" >&2
  exit "$first"
fi
# The sample itself, on this terminal.
status=0
"$root/build/bin/r83" --db=VESK.DES --lpt1="$work/REPORT.TXT" -- SYS 'SYS\MATRIX' || status=$?
restore_terminal "$status"
trap - EXIT

echo
echo "r83 ended with status $status."
if [ -f "$work/REPORT.TXT" ]; then
  echo "The load report:     $work/REPORT.TXT"
else
  echo "No load report was printed (nothing to report, or no load)."
fi
echo "The design database: $work/VESK.DES   (dump: $root/build/bin/designdb dump $work/VESK.DES)"
# What each kind of design object left in the database (both loads together).
if [ -f "$work/VESK.DES" ]; then
  echo "Loaded, by kind:"
  "$root/build/bin/designdb" dump "$work/VESK.DES" | awk '
    $1 == "record" { n[$2]++ }
    END {
      printf "  %-8s %-36s %5d\n", "DTINV", "data items", n["DITEM"]
      printf "  %-8s %-36s %5d\n", "LDSDIAG", "logical data structure diagrams", n["LDSDIAG"]
      printf "  %-8s %-36s %5d\n", "DFDSET", "data flow diagram sets", n["DFDSET"]
      printf "  %-8s %-36s %5d\n", "SCHEMA", "physical schemas", n["pdschema"]
      printf "  %-8s %-36s %5d\n", "RLN", "relations (data analysis)", n["RLN"]
    }'
fi
exit "$status"
