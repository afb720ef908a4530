#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz with libFuzzer, each for a given time.
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]]
#   Builds the fuzz programs with clang in build-fuzz/ (libFuzzer,
#   AddressSanitizer, UndefinedBehaviorSanitizer) and runs each TARGET (all of
#   them by default) for SECONDS (default 60), at most FUZZ_JOBS (default 4) at
#   once. Each target's corpus lives in build-fuzz/corpus/TARGET (seeded from
#   the samples on the first run and kept for the next); whatever it finds
#   (crash-*, leak-*, timeout-*, oom-*) goes to build-fuzz/findings/TARGET,
#   its log to build-fuzz/logs/TARGET.log. Prints executions, coverage and
#   findings per target; exits 1 when a target found something. Installs
#   clang and its runtimes when they are missing (as root; otherwise it names
#   them and stops).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
[ $# -gt 0 ] && shift
jobs=${FUZZ_JOBS:-4}

source scripts/packages.sh
ensure_packages "${PACKAGES_BUILD[@]}" "${PACKAGES_TEST[@]}" "${PACKAGES_FUZZ[@]}"
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWORKBENCH_FUZZ=ON -DWORKBENCH_SANITIZE=ON -DWORKBENCH_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/fuzz_*.cpp; do
    t=$(basename "$f" .cpp)
    [ "$t" = fuzz_support ] || targets+=("${t#fuzz_}")
  done
fi
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${targets[@]}")

# Dictionaries of the words the readers know: the interchange keywords from
# the loaders' sources, the key names of the key script.
mkdir -p "$build/dict"
{ grep -ohE '"[$%][A-Za-z0-9$_]*"' loader/*.cpp; printf '"%s"\n' DTINV LDSDIAG DFDSET SCHEMA RLN V3.2; } \
  | sort -u >"$build/dict/interchange"
cp "$build/dict/interchange" "$build/dict/database"
grep -ohE '\{"[A-Z0-9-]+", 0x' pc/bios/keyboard.cpp | sed -E 's/\{"([^"]*)".*/"{\1}"/' | sort -u >"$build/dict/keys"
# The run time's words: the routines of the programs' tables, the procedure
# file's keywords, the design database's set and field names.
{ grep -ohE 'Routine\("[A-Z]+"' xbase/tables/*.cpp | sed -E 's/.*\(//'
  printf '"%s"\n' 'DO WHILE ' ENDDO 'CALL ' ' WITH ' 'SPACE(' 'TRIM(' .T. .F. '<>' '&&' vornap keltrum mirvost spendal broquin
  sed -nE 's/^SET +([^ ]+).*/"\1"/p; s/^  ([A-Za-z$][A-Za-z0-9$_]*) +(TEXT|CHAR|DATE|WORD|BYTES).*/"\1"/p' dbms/design.ddl
} | sort -u >"$build/dict/procedure"
cp "$build/dict/procedure" "$build/dict/arguments"
cp "$build/dict/procedure" "$build/dict/bridge"

run_one() {
  local t=$1
  local corpus=$build/corpus/$t findings=$build/findings/$t tmp=$build/tmp/$t
  mkdir -p "$corpus" "$findings" "$build/logs"
  rm -rf "$tmp" && mkdir -p "$tmp"
  [ -n "$(ls -A "$corpus")" ] || cp "$build/fuzz/seeds/$t/"* "$corpus/"
  local regressions=()
  [ -d "tests/fuzz/regressions/$t" ] && regressions=("$root/tests/fuzz/regressions/$t")
  local dict=()
  [ -f "$build/dict/$t" ] && dict=(-dict="$root/$build/dict/$t")
  # Run in its scratch directory, so that nothing an input names lands elsewhere.
  (cd "$tmp" && TMPDIR=$PWD ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}" \
    "$root/$build/fuzz/fuzz_$t" "$root/$corpus" "${regressions[@]}" -max_total_time="$seconds" \
    "${dict[@]}" -timeout=30 -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$root/$findings/" >"$root/$build/logs/$t.log" 2>&1) || true
  rm -rf "$tmp"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

found=0
printf '%-12s %10s %8s %8s %8s %s\n' target executions cov features corpus findings
for t in "${targets[@]}"; do
  log=$build/logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(ls "$build/corpus/$t" | wc -l)
  # Slow units that stayed within the time limit are not findings.
  n=$(ls "$build/findings/$t" | grep -cE '^(crash|leak|timeout|oom)-' || true)
  [ "$n" -eq 0 ] || found=1
  printf '%-12s %10s %8s %8s %8s %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$corp" "$n"
  if [ "$n" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|runtime error|deadly signal|uncaught' "$log" | head -5 | sed 's/^/    /'
  fi
done
exit $found
