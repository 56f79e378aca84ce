#!/usr/bin/env bash
# Main-menu item C in a real terminal: the meadow table of the ordination
# tests, the percentage weighting chosen from the weighting menu, Kaiser's
# rule, the report to a named file compared with its golden file (clock
# fixed); no work file left behind. (Paging through work files is covered
# by the unit tests on a larger table.)
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN=$SOURCE_DIR/tests/golden/ordination/meadow_percentage_ca.out

cp "$SOURCE_DIR/tests/ordination/data/MEADOW.ZKS" "$work/MEADOW.ZKS"
e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-03-05 13:00:07'" "$ZELKSHAR"
e2e_past_title

e2e_keys c
e2e_wait "CORRESPONDENCE ANALYSIS"
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "MEADOW"
e2e_keys Enter
e2e_wait "W - Weighting Strategy       Default: Percentage"
e2e_keys w
e2e_wait "R - Weight rare species"
e2e_keys n
e2e_wait "W - Weighting Strategy       Default: None"
e2e_keys w
e2e_wait "P - Adjust to percentage"
e2e_keys p
e2e_wait "W - Weighting Strategy       Default: Percentage"
e2e_keys e
e2e_wait "J - Jolliffe's Rule"
e2e_keys k
e2e_wait "E - Minimum Eigenvalue       Default: Kaiser's Rule"
e2e_keys r
e2e_wait "Enter output filename: $work/MEADOW.OUT"
e2e_escape
e2e_type "meadow_ca.out"
e2e_keys Enter
e2e_plot_axes 0  # no scatterplots of the species scores
e2e_wait "COMPUTING SITE SCORES"
e2e_plot_axes 0  # nor of the site scores
e2e_wait "ANALYSIS FINISHED"

e2e_expect_report "$work/meadow_ca.out" "$GOLDEN"
e2e_no_work_files

e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "item C end-to-end: passed"
