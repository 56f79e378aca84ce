#!/usr/bin/env bash
# Main-menu item M in a real terminal: the pond species file transposed (T)
# and converted to percentages (C, P), run (R), written under a new name and
# title and compared with its golden file; then the new file is analysed by
# item F (diversity indices), which reads it like any data file.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN=$SOURCE_DIR/tests/golden/manipulation/species_transposed_percent.zks

cp "$SOURCE_DIR/tests/manipulation/data/SPECIES.ZKS" "$work/SPECIES.ZKS"
e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-01-01 09:05:03'" "$ZELKSHAR"
e2e_past_title

e2e_keys m
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "SPECIES"
e2e_keys Enter
e2e_wait "Pond species, four ponds"
e2e_wait "Data Manipulation"
e2e_wait "T - Transpose Data           Default: No"
e2e_keys t
e2e_wait "T - Transpose Data           Default: Yes"
e2e_keys c
e2e_wait "Choose Conversion"
e2e_keys p
e2e_wait "C - Convert Data             Default: Percent"
e2e_keys r
e2e_wait "Enter output filename:"
e2e_type "PONDPCT"
e2e_keys Enter
e2e_wait "Output file - $work/PONDPCT.ZKS"
e2e_wait "Enter title for new file:"
e2e_escape
e2e_type "Pond species, rewritten"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"

[ -f "$work/PONDPCT.ZKS" ] || e2e_fail "no new data file"
if ! cmp -s "$work/PONDPCT.ZKS" "$GOLDEN"; then
  diff "$work/PONDPCT.ZKS" "$GOLDEN" | head -20 >&2
  e2e_fail "the new data file differs from $GOLDEN"
fi
leftover=$(find "$work" -maxdepth 1 \( -name '*.tmp' -o -name '.*' \) ! -name . -print)
[ -z "$leftover" ] || e2e_fail "files left behind: $leftover"

# The new file as the input of an analysis.
e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys f
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "PONDPCT"
e2e_keys Enter
e2e_wait "4 rows x 5 columns"
e2e_wait "Analytical Defaults"
e2e_keys r
e2e_wait "Enter output filename:"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"
[ -f "$work/PONDPCT.OUT" ] || e2e_fail "no diversity report"
grep -qF "Pond species, rewritten" "$work/PONDPCT.OUT" || e2e_fail "the report lacks the new title"
grep -qF "File of 4 rows x 5 columns" "$work/PONDPCT.OUT" || e2e_fail "the report lacks the dimensions"
grep -qF "  28.571" "$work/PONDPCT.OUT" || e2e_fail "the report lacks the converted data"

e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "item M end-to-end: passed"
