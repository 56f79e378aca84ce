#!/usr/bin/env bash
# Past the old 16-bit limits in a real terminal: main-menu D on a table of
# 5000 columns (three variables) writes a 5000-object distance matrix, and
# main-menu E clusters it, once with the matrix in memory and once paged
# through work files (ZELK_MEMORY=64M): both tree files are the same. Then a
# header asking for a million rows and a million columns is refused with a
# message before any output file is made, and the main menu comes back; so is
# a million rows transposed at Run, with the work-space message.
set -eu
ZELKSHAR=$1
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
E2E_TIMEOUT=120

e2e_wide_table "$work/WIDE.ZKS" 5000 11 "Five thousand sites"
printf '* 1000000 1000000 Absurd\n1 2 3\n' > "$work/HUGE.ZKS"
# A million rows of three columns: distances between the three columns fit,
# between a million rows (transposed) they need terabytes.
printf '* 1000000 3 Tall\n1 2 3\n' > "$work/TALL.ZKS"

# run_cluster MEMORY NAME: main-menu E on WIDE.ZKD with ZELK_MEMORY=MEMORY
# (empty: the machine's), the report written to NAME.ot2 and the tree
# description to NAME.kld.
run_cluster() {
  e2e_start "$work" "ZELK=$work" ${1:+"ZELK_MEMORY=$1"} "ZELK_FIXED_CLOCK='1990-03-05 13:00:07'" \
    "$ZELKSHAR"
  e2e_past_title
  e2e_keys e
  e2e_wait "Enter name of input data file (? for directory):"
  e2e_type "WIDE"
  e2e_keys Enter
  e2e_wait "M - Clustering Method        Default: Unweighted Pair Group"
  e2e_printout_off d
  e2e_keys r
  e2e_wait "Enter output filename:"
  e2e_escape
  e2e_type "$2.ot2"
  e2e_keys Enter
  e2e_wait "Enter tree description output filename:"
  e2e_escape
  e2e_type "$2.kld"
  e2e_keys Enter
  e2e_finish_and_quit
}

# D: no printed data or matrix, the matrix file under its default name.
e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-03-05 13:00:07'" "$ZELKSHAR"
e2e_past_title
e2e_keys d
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "WIDE"
e2e_keys Enter
e2e_wait "3 rows x 5000 columns"
e2e_wait "C - Coefficient              Default: Euclidean Dist."
e2e_printout_off d m
e2e_keys r
e2e_wait "Enter output filename:"
e2e_keys Enter
e2e_wait "Enter matrix output filename:"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"
e2e_keys x
e2e_wait "Choose analysis desired"

# A header no store can hold: the message, then the menu; no report file.
e2e_keys d
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "HUGE"
e2e_keys Enter
e2e_wait "more than an analysis can hold"
e2e_wait "Press any key to continue..."
e2e_keys x
e2e_wait "Choose analysis desired"
[ ! -e "$work/HUGE.OUT" ] || e2e_fail "a report was made for the refused header"

# A header that fits as read but not transposed, as chosen in the menu: the
# work-space message at Run, before the report file is asked for or made.
e2e_keys d
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "TALL"
e2e_keys Enter
e2e_wait "T - Transpose Data           Default: No"
e2e_keys t
e2e_wait "T - Transpose Data           Default: Yes"
e2e_keys r
e2e_wait "Problem too big for available disk space."
e2e_wait "Press any key to continue..."
e2e_keys x
e2e_wait "Choose analysis desired"
[ ! -e "$work/TALL.OUT" ] || e2e_fail "a report was made for the refused work space"
e2e_keys q
e2e_wait "EXIT=0"
e2e_cleanup

head -1 "$work/WIDE.ZKD" | grep -q "5000" || e2e_fail "the matrix header does not count 5000 objects"
[ "$(wc -l < "$work/WIDE.ZKD")" -ge 5000 ] || e2e_fail "the matrix file is short"

run_cluster "" memory
run_cluster 64M paged
for f in memory.kld paged.kld; do
  grep -q "COL5000" "$work/$f" || e2e_fail "$f lacks object 5000"
done
cmp -s "$work/memory.kld" "$work/paged.kld" || e2e_fail "paged clustering gave another tree"
e2e_no_work_files
echo "capacity end-to-end: passed"
