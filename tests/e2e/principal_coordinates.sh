#!/usr/bin/env bash
# Main-menu item B in a real terminal, on a matrix file that item D wrote in
# the same session: Euclidean distances between the pond fixture's ponds
# (lower half with diagonal), then principal coordinates of that file with
# Kaiser's rule, the report compared with its golden file (clock fixed).
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN=$SOURCE_DIR/tests/golden/ordination/ponds_euclidean_pco.out
cp "$SOURCE_DIR/tests/fixtures/distance/ponds.zks" "$work/PONDS.ZKS"

e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-03-05 13:00:07'" "$ZELKSHAR"
e2e_past_title

# D: the distance matrix file PONDS.ZKD (Euclidean distances, the default).
e2e_keys d
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "PONDS"
e2e_keys Enter
e2e_wait "C - Coefficient              Default: Euclidean Dist."
e2e_wait "M - Matrix Output            Default: Lower Half, Diag."
e2e_keys r
e2e_wait "Enter output filename: $work/PONDS.OUT"
e2e_escape
e2e_type "ponds_distances.out"
e2e_keys Enter
e2e_wait "Enter matrix output filename: $work/PONDS.ZKD"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"
[ -f "$work/PONDS.ZKD" ] || e2e_fail "no matrix file"
e2e_keys x
e2e_wait "Choose analysis desired"

# B on that file.
e2e_keys b
e2e_wait "PRINCIPAL COORDINATES ANALYSIS"
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "PONDS"
e2e_keys Enter
e2e_wait "I - Matrix Input             Default: Lower Half, Diag."
e2e_keys e
e2e_wait "J - Jolliffe's Rule"
e2e_keys k
e2e_wait "E - Minimum Eigenvalue       Default: Kaiser's Rule"
e2e_keys r
e2e_wait "Enter output filename:"
e2e_escape
e2e_type "ponds_pco.out"
e2e_keys Enter
e2e_plot_axes 0  # no scatterplots: the report is the golden one
e2e_wait "ANALYSIS FINISHED"
e2e_screen | grep -qF "SCALING EIGENVECTORS" || e2e_fail "no scaling status"

e2e_expect_report "$work/ponds_pco.out" "$GOLDEN"
e2e_no_work_files

e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "item B end-to-end: passed"
