#!/usr/bin/env bash
# "Returning to main menu..." means the main menu: a failed save of ZELK.CNF
# (here a directory of that name, so even root cannot write it) from every
# menu that offers it inside an analysis, and a cluster analysis report that
# cannot be created. The report of an earlier run is never touched.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$SOURCE_DIR/examples/POND.ZKS" "$SOURCE_DIR/examples/PONDDIST.ZKD" "$work/"
mkdir "$work/ZELK.CNF" "$work/adir"
echo "an earlier report" > "$work/POND.OUT"

e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_past_title

# back_to_main_menu: the save failed and the main menu comes back after a key.
back_to_main_menu() {
  e2e_wait "File access denied, file may be read-only"
  e2e_wait "Returning to main menu..."
  e2e_keys x
  e2e_wait "Choose analysis desired"
  ! e2e_screen | grep -qF "Analytical Defaults" || e2e_fail "the defaults menu is still shown"
}

# open_pond: diversity indices on POND up to its defaults menu.
open_pond() {
  e2e_keys f
  e2e_wait "Enter name of input data file (? for directory):"
  e2e_type "POND"
  e2e_keys Enter
  e2e_wait "R - Run Analysis"
}

# S of the analysis menu itself.
open_pond
e2e_keys s
back_to_main_menu

# S of "Choose Printout Options".
open_pond
e2e_keys o
e2e_wait "Choose Printout Options"
e2e_keys s
back_to_main_menu

# S of a program defaults menu opened from the analysis (two levels down).
open_pond
e2e_keys p
e2e_wait "S - Save Defaults to File ZELK.CNF"
e2e_keys o
e2e_wait "P - Page Width"
e2e_keys s
back_to_main_menu

# The cluster analysis report cannot be created (a directory of that name).
e2e_keys e
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "PONDDIST"
e2e_keys Enter
e2e_wait "R - Run Analysis"
e2e_keys r
e2e_wait "Enter output filename:"
e2e_escape
e2e_type "adir"
e2e_keys Enter
back_to_main_menu

[ "$(cat "$work/POND.OUT")" = "an earlier report" ] || e2e_fail "the earlier report was changed"
e2e_keys q
e2e_wait "EXIT=0"
echo "failed save end-to-end: passed"
