#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (ASan + UBSan) in build-fuzz and
# runs each for FUZZ_TIME seconds (default 60) on a corpus seeded from the
# test data, after the inputs of earlier findings (fuzz/regressions/<harness>/).
# Findings (crash-*, leak-*, timeout-*, oom-*) land in
# build-fuzz/findings/<harness>/; the script fails when there is one.
#   FUZZ_TIME=1800 scripts/fuzz.sh            # a longer campaign
#   FUZZ_RUNS=10000000 ...                    # or stop each after so many executions
#   scripts/fuzz.sh fuzz_tree_file fuzz_font  # only some harnesses
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_TIME=${FUZZ_TIME:-60}
FUZZ_RUNS=${FUZZ_RUNS:--1}
BUILD=${FUZZ_BUILD:-build-fuzz}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
ALL=(fuzz_data_reader fuzz_settings fuzz_help_file fuzz_tree_file fuzz_parameters fuzz_font)
HARNESSES=("${@:-${ALL[@]}}")
[ $# -gt 0 ] || HARNESSES=("${ALL[@]}")

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DZK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j "$JOBS" --target "${HARNESSES[@]}"

# seed DIR PREFIX FILE...: copies FILEs into DIR, each behind the control byte PREFIX (octal, may be empty).
seed() {
  local dir=$1 prefix=$2; shift 2
  mkdir -p "$dir"
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    { [ -z "$prefix" ] || printf "\\$prefix"; cat "$f"; } > "$dir/seed-$(basename "$f")-$prefix"
  done
}

corpus=$BUILD/corpus
shopt -s nullglob nocaseglob
seed "$corpus/fuzz_data_reader" 000 tests/fixtures/data/*.zks tests/*/data/*.zks examples/*.zks
seed "$corpus/fuzz_data_reader" 002 tests/fixtures/data/*.zks examples/*.zks
seed "$corpus/fuzz_data_reader" 015 tests/*/data/*.zkd tests/fixtures/distance/* examples/*.zkd
seed "$corpus/fuzz_settings" "" tests/shell/data/*.cnf resources/*.cnf
seed "$corpus/fuzz_help_file" 001 resources/help.txt
seed "$corpus/fuzz_tree_file" 000 tests/golden/cluster/*.kld examples/klados/*.kld
seed "$corpus/fuzz_parameters" "" examples/klados/PARMFILE.KLD tests/plotter/data/*
seed "$corpus/fuzz_font" "" resources/fonts/FONT1
shopt -u nullglob nocaseglob
# A translation table and a ZELK.CNF as the program writes them.
printf '\001%s\n' "2" "A Abies" "B Betula" "((A:1,B:2):1,C:3);" > "$corpus/fuzz_tree_file/seed-table"
mkdir -p "$corpus/fuzz_settings"
[ -n "$(ls "$corpus/fuzz_settings")" ] || printf '/data\r\n.ZKS\r\n.ZKD\r\n.OUT\r\n' > "$corpus/fuzz_settings/seed-short"

status=0
for h in "${HARNESSES[@]}"; do
  findings=$BUILD/findings/$h
  mkdir -p "$findings" "$corpus/$h"
  echo "== $h: $FUZZ_TIME s"
  # The inputs of earlier findings first: each must now run clean.
  if [ -d "fuzz/regressions/$h" ] && ! "$BUILD/fuzz/$h" -timeout=10 -rss_limit_mb=2048 \
      fuzz/regressions/"$h"/* > "$BUILD/findings/$h.regressions.log" 2>&1; then
    echo "$h: a regression input fails, see $BUILD/findings/$h.regressions.log" >&2
    status=1
  fi
  if ! "$BUILD/fuzz/$h" -max_total_time="$FUZZ_TIME" -runs="$FUZZ_RUNS" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 \
      "$corpus/$h" > "$BUILD/findings/$h.log" 2>&1; then
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|ERROR|SUMMARY" \
    "$BUILD/findings/$h.log" || true
  if [ -n "$(ls "$findings")" ]; then
    echo "$h: findings in $findings" >&2
    status=1
  fi
done
exit $status
