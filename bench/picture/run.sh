#!/usr/bin/env bash
# Picture benchmark of W5: an A4 drawing of 10,000 vectors and 2,000 texts,
# printed on a page printer (PCL, 300 dots an inch) and on a 24-pin printer
# (180 dots an inch), with raster budgets that give 1, 4 and 16 bands (the
# 24-pin printer's bands hold whole pass groups, so it gets the nearest count
# it can have). Reports pages per second and the cost of one more band per
# page, beside Ghostscript rendering the same lines, written as PostScript, to
# its PCL device (ljet4) at 300 and its 24-pin device (necp6) at 180 dots an
# inch, when gs is installed; W5's time beside Ghostscript's for one page of
# 1,000 to 100,000 vectors in 1, 4 and 16 bands; and the host write calls a
# page takes (with strace, when it is installed).
# Usage: bench/picture/run.sh [BUILD_DIR] [PAGES]   (default: build 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/packages.sh"
ensure_packages "${PACKAGES_BENCH[@]}"
build=$(cd "${1:-$root/build}" && pwd)   # absolute: the runs happen in the work directory
pages=${2:-3}
w5=$build/bin/w5
[ -x "$w5" ] || { echo "no $w5: build first (cmake --build $build --target w5)" >&2; exit 1; }
work=$(mktemp -d /tmp/w5-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sys"

# Best wall time of five runs of a command, in seconds.
best_of_5() {
  local best=""
  for _ in 1 2 3 4 5; do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}

# hardware file: name width dots-per-line pins class resolution slots...
hardware() {
  local name=$1 width=$2 dpl=$3 pins=$4 class=$5 res=$6
  shift 6
  {
    echo "/A"
    printf 'F1.0,1.0\r\nA0\r\nS%d,0\r\nT0,0,0,0\r\nC0\r\nB6\r\nO0,0\r\nN%d\r\nG1\r\nU0\r\nH%d\r\nY%d\r\nR%d\r\nK0\r\n' \
      "$width" "$pins" "$dpl" "$class" "$res"
    for e in "$@"; do printf '%s\r\n' "$e"; done
  } > "$work/sys/$name.GHF"
}
hardware PCL 2480 50 0 1 300 "E0,2,27,69" "E1,2,27,69" "E5,1,12" "E4,4,27,42,114,66" "E6,5,27,42,98,48,87"
hardware PIN24 1488 30 24 0 180 "E0,2,27,64" "E1,2,27,64" "E5,1,12" "E4,3,27,42,39" "E7,3,27,74,24" "E8,1,13"

python3 "$root/bench/picture/gen.py" INT 1.0 "$pages" > "$work/PCL.INT"
python3 "$root/bench/picture/gen.py" INT 0.6 "$pages" > "$work/PIN24.INT"

# run_w5 printer width rows-per-page pins bands-wanted [INT-FILE]
run_w5() {
  local printer=$1 width=$2 hr=$3 pins=$4 want=$5 int=${6:-$1.INT}
  local bpr=$(( (width + 7) / 8 )) line rows bands
  if [ "$pins" -gt 0 ]; then line=$(( pins / 8 * width + 3 + 2 )); else line=$(( width / 8 + 8 )); fi
  rows=$(( (hr + want - 1) / want ))
  if [ "$pins" -gt 0 ] && [ "$want" -gt 1 ]; then
    # whole pass groups: the nearest height that gives the bands wanted, else
    # the next lower one (more bands rather than fewer)
    local up=$(( (rows + pins - 1) / pins * pins ))
    if [ $(( (hr + up - 1) / up )) -ge "$want" ]; then rows=$up; else rows=$(( rows / pins * pins )); fi
    [ "$rows" -lt "$pins" ] && rows=$pins
  fi
  [ "$want" -eq 1 ] && rows=$hr
  bands=$(( (hr + rows - 1) / rows ))
  local memory=$(( line + 2048 + rows * bpr ))
  printf 'PL 070\r\nPO %s,A,OUT.BIN\r\n' "$printer" > "$work/sys/PARAMS.DAT"
  (cd "$work" && "$w5" --keys= --memory=$memory sys "$int" >/dev/null 2>&1) ||
    { echo "W5 failed on $printer with $memory bytes" >&2; exit 1; }
  local t
  t=$(cd "$work" && best_of_5 "$w5" --keys= --memory=$memory sys "$int")
  echo "$bands $t"
}

report() {
  local label=$1 width=$2 hr=$3 pins=$4 printer=$5 gsdev=$6 res=$7
  local one=""
  echo "$label"
  printf '  %-26s %6s %9s %10s %14s\n' renderer bands seconds pages/s "ms/band/page"
  for want in 1 4 16; do
    read -r bands t < <(run_w5 "$printer" "$width" "$hr" "$pins" "$want")
    local perband="-"
    if [ -z "$one" ]; then one=$t; one_bands=$bands
    else perband=$(awk -v t="$t" -v o="$one" -v b="$bands" -v ob="$one_bands" -v p="$pages" \
                     'BEGIN { printf "%.2f", (t - o) * 1000 / ((b - ob) * p) }'); fi
    printf '  %-26s %6d %9.3f %10.2f %14s\n' "W5" "$bands" "$t" "$(awk -v t="$t" -v p="$pages" 'BEGIN { print p / t }')" "$perband"
  done
  if command -v gs >/dev/null; then
    python3 "$root/bench/picture/gen.py" PS "$(awk -v r="$res" 'BEGIN { print r / 300 }')" "$pages" > "$work/bench.ps"
    local g
    g=$(best_of_5 gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE="$gsdev" -r"$res" -sOutputFile="$work/gs.out" "$work/bench.ps")
    printf '  %-26s %6s %9.3f %10.2f %14s\n' "Ghostscript $gsdev -r$res" "-" "$g" "$(awk -v t="$g" -v p="$pages" 'BEGIN { print p / t }')" "-"
    printf '%%!PS\nshowpage\n' > "$work/empty.ps"
    local g0
    g0=$(best_of_5 gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE="$gsdev" -r"$res" -sOutputFile="$work/gs.out" "$work/empty.ps")
    printf '  %-26s %6s %9.3f\n' "Ghostscript, empty page" "-" "$g0"
    printf '  W5 with one band is %.2f times as fast as Ghostscript (%.2f without start-up and an empty page)\n' \
      "$(awk -v g="$g" -v o="$one" 'BEGIN { print g / o }')" \
      "$(awk -v g="$g" -v g0="$g0" -v o="$one" -v w0="$w0" 'BEGIN { print (g - g0) / (o - w0) }')"
  fi
}

# W5's own start-up: an empty page.
printf 'T,1.0,1.0,0,1,E,E,E\r\nP,1,1,1\r\n' > "$work/EMPTY.INT"
printf 'PL 070\r\nPO PCL,A,OUT.BIN\r\n' > "$work/sys/PARAMS.DAT"
w0=$(cd "$work" && best_of_5 "$w5" --keys= sys EMPTY.INT)

echo "$pages pages of 10,000 vectors and 2,000 texts each; best of five runs; W5 empty page ${w0}s"
report "PCL page printer, A4 at 300 dots an inch (2480 x 3500 dots)" 2480 3500 0 PCL ljet4 300
report "24-pin printer, A4 at 180 dots an inch (1488 x 2100 dots)" 1488 2100 24 PIN24 necp6 180

# W5 beside Ghostscript by the size of the drawing: one PCL page of 1,000,
# 10,000 and 100,000 vectors (and a fifth as many texts) in 1, 4 and 16
# bands, and W5's time as a share of Ghostscript's.
if command -v gs >/dev/null; then
  echo "One PCL page by size: W5's time as a share of Ghostscript's (ljet4 -r300)"
  printf '  %6s %8s %9s %9s %7s\n' bands vectors "W5 s" "gs s" ratio
  for vectors in 1000 10000 100000; do
    texts=$(( vectors / 5 ))
    python3 "$root/bench/picture/gen.py" INT 1.0 1 "$vectors" "$texts" > "$work/SIZE.INT"
    python3 "$root/bench/picture/gen.py" PS 1.0 1 "$vectors" "$texts" > "$work/size.ps"
    g=$(best_of_5 gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ljet4 -r300 -sOutputFile="$work/gs.out" "$work/size.ps")
    for want in 1 4 16; do
      read -r bands t < <(run_w5 PCL 2480 3500 0 "$want" SIZE.INT)
      printf '  %6d %8d %9.3f %9.3f %7.2f\n' "$bands" "$vectors" "$t" "$g" \
        "$(awk -v t="$t" -v g="$g" 'BEGIN { print t / g }')"
    done
  done
else
  echo "W5 beside Ghostscript by size: not measured (gs is not installed)"
fi

# Host write calls per page: W5 prints to a file through DOS, which holds
# what is written and gives it to the host in large pieces (counted with
# strace: every write(2) of the run, the printer file's and any other).
# host_writes printer factor vectors texts
host_writes() {
  local printer=$1 factor=$2 vectors=$3 texts=$4
  python3 "$root/bench/picture/gen.py" INT "$factor" "$pages" "$vectors" "$texts" > "$work/W.INT"
  printf 'PL 070\r\nPO %s,A,OUT.BIN\r\n' "$printer" > "$work/sys/PARAMS.DAT"
  local calls bytes
  calls=$(cd "$work" && strace -f -c -e trace=write,writev,pwrite64 "$w5" --keys= sys W.INT 2>&1 >/dev/null |
          awk '$NF == "total" { print $4 }')
  bytes=$(stat -c %s "$work/OUT.BIN")
  printf '  %-34s %12d %14d\n' "$printer, $vectors vectors, $texts texts" \
    "$(awk -v c="$calls" -v p="$pages" 'BEGIN { printf "%d", c / p }')" \
    "$(awk -v b="$bytes" -v p="$pages" 'BEGIN { printf "%d", b / p }')"
}
if command -v strace >/dev/null; then
  echo "Host write calls per page"
  printf '  %-34s %12s %14s\n' drawing "writes/page" "bytes/page"
  host_writes PCL 1.0 1000 0
  host_writes PCL 1.0 10000 2000
  host_writes PIN24 0.6 10000 2000
else
  echo "Host write calls per page: not counted (strace is not installed)"
fi
