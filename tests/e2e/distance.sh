#!/usr/bin/env bash
# Main-menu item D in a real terminal: the pond fixture, percent similarity
# chosen from the Similarities menu (reached from Distances by "M - MORE
# COEFFICIENTS"), matrix output "Lower Half, Diag.", the report to a file and
# the default matrix file name; both files compared with their golden files
# (clock fixed). The unit tests read the golden matrix file back.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN_REPORT=$SOURCE_DIR/tests/golden/distance/ponds_percent.out
GOLDEN_MATRIX=$SOURCE_DIR/tests/golden/distance/ponds_percent.zkd
cp "$SOURCE_DIR/tests/fixtures/distance/ponds.zks" "$work/PONDS.ZKS"

e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-03-05 13:00:07'" "$ZELKSHAR"
e2e_past_title

e2e_keys d
e2e_wait "DISTANCES & SIMILARITIES"
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "PONDS"
e2e_keys Enter
e2e_wait "Pond survey 1989"
e2e_wait "5 rows x 4 columns"
e2e_wait "C - Coefficient              Default: Euclidean Dist."

# The coefficient: Distances first, then the Similarities menu.
e2e_keys c
e2e_wait "Distances ]"
e2e_wait "J - Mean Character Difference"
e2e_keys m
e2e_wait "Similarities ]"
e2e_wait "BINARY COEFFICIENTS"
e2e_keys c
e2e_wait "C - Coefficient              Default: Percent Simil."

# The matrix layout.
e2e_keys m
e2e_wait "N - No Matrix Output"
e2e_keys o
e2e_wait "M - Matrix Output            Default: Lower Half, Diag."

# Printed output: the destination becomes File.
e2e_keys o
e2e_wait "Choose Printout Options"
e2e_wait "M - Print Results Matrix           Default: Yes"
e2e_keys o
e2e_wait "S - Screen Only"
e2e_keys f
e2e_wait "Output Destination             Default: File   "
e2e_keys q
e2e_wait "R - Run Analysis"

e2e_keys r
e2e_wait "Enter output filename: $work/PONDS.OUT"
e2e_escape
e2e_type "ponds_report.out"
e2e_keys Enter
e2e_wait "Enter matrix output filename: $work/PONDS.ZKD"
e2e_keys Enter
e2e_wait "Matrix output file - $work/PONDS.ZKD"
e2e_wait "ANALYSIS FINISHED"
e2e_screen | grep -qF "WRITING MATRIX TO DISK..." || e2e_fail "no matrix writing status"

[ -f "$work/ponds_report.out" ] || e2e_fail "no report file"
[ -f "$work/PONDS.ZKD" ] || e2e_fail "no matrix file"
if ! sed "s|$work|@DIR@|g" "$work/ponds_report.out" | cmp -s - "$GOLDEN_REPORT"; then
  sed "s|$work|@DIR@|g" "$work/ponds_report.out" | diff - "$GOLDEN_REPORT" | head -20 >&2
  e2e_fail "report differs from $GOLDEN_REPORT"
fi
if ! cmp -s "$work/PONDS.ZKD" "$GOLDEN_MATRIX"; then
  diff "$work/PONDS.ZKD" "$GOLDEN_MATRIX" | head -20 >&2
  e2e_fail "matrix file differs from $GOLDEN_MATRIX"
fi
e2e_no_work_files

e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "item D end-to-end: passed"
