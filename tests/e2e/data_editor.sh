#!/usr/bin/env bash
# The spreadsheet data editor in a real terminal, reached from data
# manipulation (M): a new file is created and typed in (labels ended by
# arrows, values), saved with F10; a second session fixes a wrong count with
# F2 and saves again, which keeps the first file as SHORE.BAK; a third file
# starts from SHORE's data and grows a column; then diversity (F, Shannon,
# base e) reads SHORE and gives the expected table.
set -eu
ZELKSHAR=$1
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT

# key KEYS... and text TEXT: keys or text, then a pause: the editor discards keys that
# are typed ahead of its screen (held-down keys do not pile up).
key() {
  e2e_keys "$@"
  sleep 0.3
}
text() {
  e2e_type "$1"
  sleep 0.3
}

e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-01-01 09:05:03'" "$ZELKSHAR"
e2e_past_title

# --- A new file ---------------------------------------------------------------
e2e_keys m
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "SHORE"
e2e_keys Enter
e2e_wait "SHORE.ZKS not found; create this as a new file?"
e2e_keys y
e2e_wait "E - Enter/Edit Data"
e2e_keys e
e2e_wait "Do you want to do this?"
e2e_keys n
e2e_wait "Enter maximum number of rows"
e2e_keys BSpace
e2e_type "10"
e2e_keys Enter
e2e_wait "Enter maximum number of columns"
e2e_keys BSpace
e2e_type "5"
e2e_keys Enter
e2e_wait "Enter title for file:"
e2e_type "Rock pools 1989"
e2e_keys Enter
e2e_wait "F1:Help  F2:EditCell  F3:RowLab  F4:ColLab  F9:Save  F10:Save & Quit  ESC:Quit"
sleep 0.3

# Column labels end with Right, row labels with Down.
text SITE1
key Right
text SITE2
key Right
key Home
text MUSSEL
key Down
text LIMPET
key Down
text BARNACLE
key Down
# The cursor stands on the open row below the data: a value is refused.
text 9
key Enter
e2e_wait "Enter labels first, then data."
key Escape
key Home
# The counts; LIMPET at SITE1 is typed wrongly as 1.
text 10
key Right
text "2.5"
key Down
text "2.5"
key Left
text 1
key Down
text 0
key Right
text "2 .5"  # blanks are removed: 2.5
key Enter

e2e_expect_row 1 "            SITE1    SITE2"
e2e_expect_row 2 "MUSSEL     10.000    2.500"
e2e_expect_row 3 "LIMPET      1.000    2.500"
e2e_expect_row 4 "BARNACLE    0.000    2.500"
key F10
e2e_wait "Choose analysis desired"
[ -f "$work/SHORE.ZKS" ] || e2e_fail "F10 wrote no SHORE.ZKS"
[ ! -e "$work/SHORE.BAK" ] || e2e_fail "a new file has no backup"
first=$(cat "$work/SHORE.ZKS")
expected_first=$(printf '%s\n' "*L 3 2 Rock pools 1989" "SITE1 SITE2 " \
  "MUSSEL          10     2.500 " "LIMPET           1     2.500 " "BARNACLE         0     2.500 ")
[ "$first" = "$expected_first" ] || {
  printf '%s\n' "$first" >&2
  e2e_fail "SHORE.ZKS is not as typed"
}

# --- The same file again: a wrong count fixed ---------------------------------
e2e_keys m
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "SHORE"
e2e_keys Enter
e2e_wait "E - Enter/Edit Data"
e2e_keys e
e2e_wait "Enter maximum number of rows"
e2e_keys Enter
e2e_wait "Enter maximum number of columns"
e2e_keys Enter
e2e_wait "Enter title for file:"
e2e_keys Enter
e2e_wait "F1:Help  F2:EditCell  F3:RowLab  F4:ColLab  F9:Save  F10:Save & Quit  ESC:Quit"
e2e_expect_row 3 "LIMPET      1.000    2.500"
sleep 0.3
key Down
key F2
e2e_wait "EDIT> 1.000"
key BSpace BSpace BSpace BSpace BSpace
text 10
key Enter
e2e_expect_row 3 "LIMPET     10.000    2.500"
key F10
e2e_wait "Choose analysis desired"
[ "$(cat "$work/SHORE.BAK")" = "$expected_first" ] || e2e_fail "SHORE.BAK is not the first file"
grep -qx "LIMPET          10     2.500 " "$work/SHORE.ZKS" || {
  cat "$work/SHORE.ZKS" >&2
  e2e_fail "the fixed count is not in SHORE.ZKS"
}

# --- A new file that starts from SHORE ------------------------------------------
e2e_keys m
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "POOLS"
e2e_keys Enter
e2e_wait "POOLS.ZKS not found; create this as a new file?"
e2e_keys y
e2e_wait "E - Enter/Edit Data"
e2e_keys e
e2e_wait "Do you want to do this?"
e2e_keys y
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "SHORE"
e2e_keys Enter
e2e_wait "New file name - $work/POOLS.ZKS"
e2e_wait "Enter maximum number of rows"
e2e_keys Enter
e2e_wait "Enter maximum number of columns"
e2e_keys BSpace
e2e_type "3"
e2e_keys Enter
e2e_wait "Enter title for file:"
e2e_keys Enter
e2e_wait "F1:Help  F2:EditCell  F3:RowLab  F4:ColLab  F9:Save  F10:Save & Quit  ESC:Quit"
sleep 0.3
# End + Right goes to the last column, Right on to the open one: a third
# column, then (back on it) its first count.
key End Right
key Right
text SITE3
key Right
key Left
text 4
key Enter
e2e_expect_row 1 "            SITE1    SITE2    SITE3"
e2e_expect_row 2 "MUSSEL     10.000    2.500    4.000"
e2e_expect_row 3 "LIMPET     10.000    2.500    0.000"
key F10
e2e_wait "Choose analysis desired"
[ "$(head -2 "$work/POOLS.ZKS")" = "$(printf '%s\n' "*L 3 3 Rock pools 1989" "SITE1 SITE2 SITE3 ")" ] ||
  e2e_fail "POOLS.ZKS does not start as expected: $(head -2 "$work/POOLS.ZKS")"
grep -qx "MUSSEL          10     2.500         4 " "$work/POOLS.ZKS" || e2e_fail "POOLS row 1"
[ ! -e "$work/POOLS.BAK" ] || e2e_fail "a new file has no backup"
grep -qx "LIMPET          10     2.500 " "$work/SHORE.ZKS" || e2e_fail "SHORE.ZKS was changed"

# --- Read by an analysis --------------------------------------------------------
e2e_keys f
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "SHORE"
e2e_keys Enter
e2e_wait "I - Diversity Index          Default: Simpson"
e2e_keys i
e2e_wait "Choose Index"
e2e_keys h
e2e_wait "I - Diversity Index          Default: Shannon"
e2e_keys l
e2e_wait "E - Log Base e"
e2e_keys e
e2e_wait "L - Log Base                 Default: Base e"
e2e_output_to_file
e2e_keys r
e2e_wait "Enter output filename:"
e2e_escape
e2e_type "shore.out"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"
# Shannon in base e: SITE1 holds 10, 10 and 0 (ln 2), SITE2 2.5 three times (ln 3).
grep -qx "   SITE1         0.693      1.000          2" "$work/shore.out" &&
  grep -qx "   SITE2         1.099      1.000          3" "$work/shore.out" || {
  cat "$work/shore.out" >&2
  e2e_fail "the diversity table of the edited file is not as expected"
}
e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "data editor end-to-end: passed"
