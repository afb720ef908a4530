#!/usr/bin/env bash
# Runs the loader R83 on the bundled sample, interactively on this terminal, in
# a fresh work directory with a new design database. A first load of
# sample/dif/base (headless) puts some data items in the database, so that the
# sample shows every kind of outcome. On the screens: choose the drive (C, the
# work directory) and the kinds, then F9 on the kinds screen starts the load.
# At the end the script names the printed report and the database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

work=$(mktemp -d /tmp/r83-sample.XXXXXX)
cp -r build/sys "$work/SYS"
cp sample/dif/VESKDIF.001 "$work/VESKDIF.001"
mkdir "$work/BASE"
cp sample/dif/base/VESKDIF.001 "$work/BASE/VESKDIF.001"

cd "$work"
# The first load: drive D (the BASE folder), every kind in mode M.
"$root/build/bin/r83" --keys='D{ENTER}{F9}' --drive="D:$work/BASE" --db=VESK.DES \
  --lpt1="$work/BASE/REPORT.TXT" -- SYS 'SYS\MATRIX' >/dev/null
# The sample itself, on this terminal.
status=0
"$root/build/bin/r83" --db=VESK.DES --lpt1="$work/REPORT.TXT" -- SYS 'SYS\MATRIX' || status=$?

echo
echo "r83 ended with status $status."
if [ -f "$work/REPORT.TXT" ]; then
  echo "The load report:     $work/REPORT.TXT"
else
  echo "No load report was printed (nothing to report, or no load)."
fi
echo "The design database: $work/VESK.DES   (dump: $root/build/bin/designdb dump $work/VESK.DES)"
exit "$status"
