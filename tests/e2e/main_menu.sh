#!/usr/bin/env bash
# ZELKSHAR as a user meets it: title screen, a key, the main menu, Esc, quit.
set -eu
ZELKSHAR=$1
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT

e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_wait "PRESS ANY OTHER KEY TO CONTINUE..."
e2e_wait "Press F1 for general program information"
e2e_keys x
e2e_wait "Choose analysis desired"
for item in "A - Principal Components Analysis" "B - Principal Coordinates Analysis" \
            "C - Correspondence Analysis" "D - Distances and Similarities" "E - Cluster Analysis" \
            "F - Diversity" "M - Manipulate Data" "P - Change Program Defaults" "Q - Quit ZELK" \
            "S - Change Drive or Subdirectory"; do
  e2e_screen | grep -qF "$item" || e2e_fail "main menu lacks: $item"
done
e2e_expect_row 8 "                 ╒[ 1: Choose analysis desired  - ↑↓ ]══════╕"
e2e_expect_row 22 "                 ╘[ F1-Help ]═══════════════════════════════╛"
e2e_expect_row 25 "Active drive\\path - $work"
e2e_keys Down Escape
sleep 0.3
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
e2e_screen | grep -qF "Exiting ZELK..." || e2e_fail "no goodbye"
echo "main menu end-to-end: passed"
