#!/usr/bin/env bash
# Main-menu item F, the whole road of one analysis in a real terminal: the
# meadow fixture, Shannon (I then H) in base e (L then E), the report to a
# named file, compared with the golden report (clock fixed). Then the same
# run with a memory budget small enough to page the data through a work
# file: the same report, and no work file left behind.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN=$SOURCE_DIR/tests/golden/diversity/meadow_shannon_e.out

# run_once MEMORY: one program run; MEMORY empty leaves ZELK_MEMORY unset.
run_once() {
  local memory=$1
  rm -f "$work"/meadow_report.out
  cp "$SOURCE_DIR/tests/diversity/data/MEADOW.ZKS" "$work/MEADOW.ZKS"
  e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-01-01 09:05:03'" \
    ${memory:+"ZELK_MEMORY=$memory"} "$ZELKSHAR"
  e2e_past_title

  e2e_keys f
  e2e_wait "Enter name of input data file (? for directory):"
  e2e_type "MEADOW"
  e2e_keys Enter
  e2e_wait "Meadow transects, summer 1989 (test fixture)"
  e2e_wait "Analytical Defaults"
  e2e_wait "I - Diversity Index          Default: Simpson"

  e2e_keys i
  e2e_wait "Choose Index"
  e2e_keys h
  e2e_wait "I - Diversity Index          Default: Shannon"
  e2e_keys l
  e2e_wait "E - Log Base e"
  e2e_keys e
  e2e_wait "L - Log Base                 Default: Base e"

  # Printed output: the destination becomes File.
  e2e_output_to_file

  e2e_keys r
  e2e_wait "Enter output filename:"
  e2e_escape
  e2e_type "meadow_report.out"
  e2e_keys Enter
  e2e_wait "ANALYSIS FINISHED"

  if [ -n "$memory" ]; then
    e2e_screen | grep -qF "SETTING UP TEMPORARY FILES..." ||
      e2e_fail "ZELK_MEMORY=$memory did not page through a work file"
  elif e2e_screen | grep -qF "SETTING UP TEMPORARY FILES..."; then
    e2e_fail "the run without ZELK_MEMORY used work files"
  fi
  # The analysis has removed its work file before it waits for the key.
  e2e_no_work_files

  e2e_expect_report "$work/meadow_report.out" "$GOLDEN" "ZELK_MEMORY=${memory:-unset}"

  e2e_keys x
  e2e_wait "Choose analysis desired"
  e2e_keys q
  e2e_wait "EXIT=0"
  e2e_cleanup  # ends the session, so the next run starts afresh
}

run_once ""
run_once 21000
echo "item F end-to-end: passed"
