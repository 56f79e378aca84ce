#!/usr/bin/env bash
# Main-menu item A in a real terminal: the bog fixture, Center Data off (C)
# and Standardize Data on (D), Kaiser's rule (E then K), the report to
# BOG.OUT, compared with the golden report (clock fixed). Then the same run
# paged through work files (ZELK_MEMORY): the same report, no work file left.
# Last a table of 20,000 species at 20 samples through the menus.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN=$SOURCE_DIR/tests/golden/ordination/bog_uncentered_correlation.out

# run_once MEMORY: one program run; MEMORY empty leaves ZELK_MEMORY unset.
run_once() {
  local memory=$1
  rm -f "$work"/BOG.OUT
  cp "$SOURCE_DIR/tests/ordination/data/BOG.ZKS" "$work/BOG.ZKS"
  e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-01-01 09:05:03'" \
    ${memory:+"ZELK_MEMORY=$memory"} "$ZELKSHAR"
  e2e_past_title

  e2e_keys a
  e2e_wait "PRINCIPAL COMPONENTS ANALYSIS"
  e2e_wait "Enter name of input data file (? for directory):"
  e2e_type "BOG"
  e2e_keys Enter
  e2e_wait "Bog transect: cover of 12 species at 22 stations"
  e2e_wait "Analytical Defaults"
  e2e_wait "C - Center Data              Default: Yes"

  e2e_keys c
  e2e_wait "C - Center Data              Default: No"
  e2e_keys d
  e2e_wait "D - Standardize Data         Default: Yes"
  e2e_keys e
  e2e_wait "K - Kaiser's Rule"
  e2e_keys k
  e2e_wait "E - Minimum Eigenvalue       Default: Kaiser's Rule"

  # Printed output: the destination becomes File.
  e2e_output_to_file

  e2e_keys r
  e2e_wait "Enter output filename:"
  e2e_keys Enter  # the default, BOG.OUT
  # The work-space message is still on the screen at the first question.
  e2e_wait "How many axes do you want plotted?"
  if [ -n "$memory" ]; then
    e2e_screen | grep -qF "SETTING UP TEMPORARY FILES..." ||
      e2e_fail "ZELK_MEMORY=$memory did not page through work files"
  elif e2e_screen | grep -qF "SETTING UP TEMPORARY FILES..."; then
    e2e_fail "the run without ZELK_MEMORY used work files"
  fi
  e2e_plot_axes 0  # no scatterplots of the loadings
  e2e_plot_axes 0  # nor of the scores (scatterplots.sh draws them)
  e2e_wait "ANALYSIS FINISHED"
  e2e_no_work_files

  e2e_expect_report "$work/BOG.OUT" "$GOLDEN" "ZELK_MEMORY=${memory:-unset}"

  e2e_keys x
  e2e_wait "Choose analysis desired"
  e2e_keys q
  e2e_wait "EXIT=0"
  e2e_cleanup  # ends the session, so the next run starts afresh
}

run_once ""
run_once 23000

# A species-rich table, 20,000 species (variables) at 20 samples, through the
# menus: printed data and cross products off, Kaiser's rule; the analysis
# takes the samples' cross products (the small side) and finishes with its
# nineteen axes of non-zero eigenvalue.
awk 'BEGIN { srand(5); m = 20000; n = 20; printf "*L %d %d Species by samples\n", m, n;
             line = ""; for (j = 1; j <= n; j++) line = line sprintf("S%d ", j); print line;
             for (i = 1; i <= m; i++) { line = sprintf("SP%d", i);
               for (j = 1; j <= n; j++) line = line " " (rand() < 0.6 ? 0 : int(rand() * 100));
               print line } }' > "$work/WIDE.ZKS"
e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-01-01 09:05:03'" "$ZELKSHAR"
e2e_past_title
e2e_keys a
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "WIDE"
e2e_keys Enter
e2e_wait "Analytical Defaults"
e2e_keys e
e2e_wait "K - Kaiser's Rule"
e2e_keys k
e2e_wait "E - Minimum Eigenvalue       Default: Kaiser's Rule"
e2e_printout_off d s
e2e_output_to_file
e2e_keys r
e2e_wait "Enter output filename:"
e2e_keys Enter  # WIDE.OUT
# A second or two here; minutes in a sanitizer build.
E2E_TIMEOUT=600 e2e_plot_axes 0
E2E_TIMEOUT=600 e2e_plot_axes 0
E2E_TIMEOUT=600 e2e_wait "ANALYSIS FINISHED"
e2e_no_work_files
grep -q "^ 19  " "$work/WIDE.OUT" || e2e_fail "no 19th axis in $(grep -A25 'PERCENT' "$work/WIDE.OUT")"
grep -q "^ 20  " "$work/WIDE.OUT" && e2e_fail "an axis of eigenvalue 0 was kept"
grep -q "PRINCIPAL COMPONENT SCORES" "$work/WIDE.OUT" || e2e_fail "no scores in the report"
e2e_finish_and_quit
echo "item A end-to-end: passed"
