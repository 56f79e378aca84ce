#!/usr/bin/env bash
# Main-menu item P in a real terminal: yellow text chosen in the colours menu
# and saved to ZELK.CNF; a new start reads the file and draws its screens in
# yellow; "P - Change Program Defaults" inside the distance analysis's menu
# opens the same menu and Q returns to the analysis menu.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$SOURCE_DIR/tests/fixtures/distance/ponds.zks" "$work/PONDS.ZKS"

YELLOW=$'\e[93m'  # bright yellow foreground, as tmux reports it

# e2e_row_has_colour N SGR: row N of the screen, with its colours, holds SGR.
e2e_row_has_colour() {
  "${E2E_TMUX[@]}" capture-pane -p -e -t main | sed -n "${1}p" | grep -qF -- "$2"
}

e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_past_title
e2e_row_has_colour 1 "$YELLOW" && e2e_fail "yellow before it was chosen"

e2e_keys p
e2e_wait "Choose Default Option to Change"
e2e_wait "Q - Quit, Return to Previous Menu"
e2e_keys c
e2e_wait "Choose Color Option to change"
e2e_wait "T - Text Color              Default: White"
e2e_keys t
e2e_wait "P - White"
e2e_keys o
e2e_wait "T - Text Color              Default: Yellow"
e2e_row_has_colour 1 "$YELLOW" || e2e_fail "the screen head is not redrawn in yellow"
e2e_keys s
e2e_wait "T - Text Color              Default: Yellow"
[ -f "$work/ZELK.CNF" ] || e2e_fail "no ZELK.CNF saved"
[ "$(sed -n 7p "$work/ZELK.CNF" | tr -d '\r')" = "14" ] || e2e_fail "ZELK.CNF line 7 is not 14"
e2e_keys q
e2e_wait "Choose Default Option to Change"
e2e_keys q
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"

# A new start reads the saved file: the main menu's screen is yellow.
"${E2E_TMUX[@]}" kill-session -t main
e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_past_title
e2e_row_has_colour 1 "$YELLOW" || e2e_fail "the saved colour is not used after a new start"

# From the distance analysis's own menu and back to it.
e2e_keys d
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "PONDS"
e2e_keys Enter
e2e_wait "C - Coefficient              Default: Euclidean Dist."
e2e_keys p
e2e_wait "Choose Default Option to Change"
e2e_screen | grep -qF "Analytical Defaults" && e2e_fail "the analysis menu is still shown"
e2e_keys c
e2e_wait "Choose Color Option to change"
e2e_keys r
e2e_wait "T - Text Color              Default: LightGray"
# The screen head of the analysis is drawn again in the new colours.
e2e_wait "Input File - $work/PONDS.ZKS"
e2e_wait "Pond survey 1989"
e2e_row_has_colour 1 "$YELLOW" && e2e_fail "the screen head is still yellow"
e2e_keys q
e2e_wait "Choose Default Option to Change"
e2e_keys q
e2e_wait "Analytical Defaults"
e2e_wait "C - Coefficient              Default: Euclidean Dist."
e2e_screen | grep -qF "Choose Default Option to Change" && e2e_fail "the defaults menu is still shown"
e2e_keys q
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "item P end-to-end: passed"
