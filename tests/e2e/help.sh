#!/usr/bin/env bash
# F1 in a real terminal: the three general pages from the title screen, the
# page of main-menu item E (and E still chosen afterwards), and the pages of
# an analysis's defaults menu and of its index list.
set -eu
ZELKSHAR=$1
HELP_FILE=$2
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$HELP_FILE" "$work/ZELK.HLP"
cp "$SOURCE_DIR/tests/diversity/data/MEADOW.ZKS" "$work/MEADOW.ZKS"

e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_wait "Press F1 for general program information"
e2e_keys F1
e2e_wait "(page 1 of 3)"
e2e_expect_row 11 "                 ZELKSHAR - GENERAL INFORMATION  (page 1 of 3)"
e2e_expect_row 25 "Press any key to continue..."
e2e_keys x
e2e_wait "(page 2 of 3)"
e2e_expect_row 11 "                 MOVING AROUND IN MENUS  (page 2 of 3)"
e2e_keys x
e2e_wait "(page 3 of 3)"
e2e_expect_row 11 "                 FILES, DIRECTORIES AND LEAVING  (page 3 of 3)"
e2e_keys x
e2e_wait "Choose analysis desired"

# F1 on E: page 23, a key, the menu again with E still highlighted (Enter runs it).
e2e_keys Down Down Down Down F1
e2e_wait "E - CLUSTER ANALYSIS"
e2e_expect_row 11 "E - CLUSTER ANALYSIS"
e2e_expect_row 13 "Hierarchical clustering of the objects of a similarity or distance matrix"
e2e_expect_row 25 "Press any key to continue..."
e2e_keys x
e2e_wait "Choose analysis desired"
e2e_screen | grep -qF "Hierarchical clustering" && e2e_fail "help page left on the screen"
e2e_keys Enter
e2e_wait "CLUSTER ANALYSIS"
e2e_wait "Enter name of input data file (? for directory):"
e2e_keys Enter  # no name: back to the main menu
e2e_wait "Choose analysis desired"

# Diversity: F1 on "L - Log Base" (page 68), then in the index list on Shannon.
e2e_keys f
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "MEADOW"
e2e_keys Enter
e2e_wait "Analytical Defaults"
e2e_keys Down Down F1
e2e_wait "LOG BASE"
e2e_expect_row 11 "LOG BASE"
e2e_keys x
e2e_wait "Analytical Defaults"
e2e_keys i
e2e_wait "Choose Index"
e2e_keys Down F1
e2e_wait "H - SHANNON"
e2e_keys x
e2e_wait "Choose Index"
e2e_escape
e2e_wait "Analytical Defaults"
e2e_keys q
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "help end-to-end: passed"
