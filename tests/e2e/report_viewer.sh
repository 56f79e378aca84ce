#!/usr/bin/env bash
# The report viewer in a real terminal: the README's diversity walk-through on
# the pond sample (Shannon, base e, File & Screen to POND.OUT), then V at
# "ANALYSIS FINISHED" shows the report with the table's header line, "/" and
# WOOD find the WOOD row, Esc returns to the finished screen and a key to the
# main menu.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$SOURCE_DIR/examples/POND.ZKS" "$work/POND.ZKS"

e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-01-01 09:05:03'" "$ZELKSHAR"
e2e_past_title
e2e_keys f
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "POND"
e2e_keys Enter
e2e_wait "Analytical Defaults"
e2e_keys i
e2e_wait "Choose Index"
e2e_keys h
e2e_wait "I - Diversity Index          Default: Shannon"
e2e_keys l
e2e_wait "E - Log Base e"
e2e_keys e
e2e_wait "L - Log Base                 Default: Base e"
e2e_keys r
e2e_wait "Enter output filename:"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"
e2e_wait "Press any key to continue..."
e2e_screen | grep -qxF "Press V to view the report" || e2e_fail "no line about V"
[ -f "$work/POND.OUT" ] || e2e_fail "no report file"

# V: the report, on its last page, with the table's header line.
e2e_keys v
e2e_wait " POND.OUT  Lines 26-49 of 49"
e2e_wait "Sample         Index   Evenness  Number of species"
e2e_wait "F1 Keys  / Find  n Next  Esc Quit"

# "/" WOOD searches down from the top line: the WOOD row of the table, shown
# in reverse colours (tmux gives the cell attributes with capture-pane -e).
e2e_keys /
e2e_wait "Find:"
e2e_type "WOOD"
e2e_keys Enter
e2e_wait "F1 Keys  / Find  n Next  Esc Quit"
e2e_wait " POND.OUT  Lines 26-49 of 49"
highlighted() { "${E2E_TMUX[@]}" capture-pane -p -e -t main | grep -F "$1" | grep -qF $'\e[47mWOOD'; }
highlighted "1.631" || e2e_fail "the WOOD row is not the match"

# Home, then n: from the top the first WOOD is the data table's column label.
e2e_keys Home
e2e_wait " POND.OUT  Lines 1-24 of 49"
e2e_keys n
e2e_wait " POND.OUT  Lines 25-48 of 49"
e2e_expect_row 1 "             MILL   CHURCH    HEATH     FARM     WOOD" ||
  e2e_fail "the column label is not the top line"
highlighted "CHURCH" || e2e_fail "the column label is not the match"

# F1 lists the keys; a key goes back to the report.
e2e_keys F1
e2e_wait "Keys of the report viewer"
e2e_keys x
e2e_wait "F1 Keys  / Find  n Next  Esc Quit"

# Esc: the finished screen as it was; a key: the main menu.
e2e_escape
e2e_wait "Press V to view the report"
e2e_wait "ANALYSIS FINISHED"
e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "report viewer end-to-end: passed"
