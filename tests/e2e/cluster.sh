#!/usr/bin/env bash
# Main-menu item E in a real terminal: the hillside plots matrix (squared
# Euclidean distances whose title lacks the " - SEUCLID" tag), Minimum
# Variance chosen from the method list, the squared-Euclidean question
# answered Yes, the tree order file switched on, every file under its
# default name. The tree files are compared with their golden files; then
# KLADOS draws the tree description file to PostScript.
set -eu
ZELKSHAR=$1
KLADOS=${2:-}
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN=$SOURCE_DIR/tests/golden/cluster
sed '1s/ - SEUCLID$//' "$SOURCE_DIR/tests/cluster/data/PLOTS.ZKD" > "$work/HILLS.ZKD"

e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-03-05 14:25:07'" "$ZELKSHAR"
e2e_past_title

e2e_keys e
e2e_wait "CLUSTER ANALYSIS"
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "HILLS"
e2e_keys Enter
e2e_wait "Hillside plots 1990"
e2e_wait "M - Clustering Method        Default: Unweighted Pair Group"

e2e_keys m
e2e_wait "Choose Clustering Method"
e2e_keys v
e2e_wait "M - Clustering Method        Default: Minimum Variance"
e2e_keys d
e2e_wait "D - Tree Order File          Default: Yes"

e2e_keys r
e2e_wait "Minimum variance clustering must use Squared Euclidean distance as input"
e2e_wait "Is this a file of squared euclidean distances?"
e2e_keys y
e2e_wait "Enter output filename:"
e2e_keys Enter
e2e_wait "Enter tree description output filename:"
e2e_keys Enter
e2e_wait "Enter tree order output filename:"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"
e2e_screen | grep -qF "  7      NODE 6      NODE 5           31.188                8" ||
  e2e_fail "the last fusion is not on the screen"

for f in HILLS.OT2 HILLS.KLD HILLS.ORD; do
  [ -f "$work/$f" ] || e2e_fail "no file $f"
done
cmp -s "$work/HILLS.KLD" "$GOLDEN/plots_minvar.KLD" || e2e_fail "tree description differs"
cmp -s "$work/HILLS.ORD" "$GOLDEN/plots_minvar.ORD" || e2e_fail "tree order differs"
grep -qF "MINIMUM VARIANCE METHOD" "$work/HILLS.OT2" || e2e_fail "report lacks the method"

e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
e2e_cleanup

if [ -n "$KLADOS" ]; then
  cp "$SOURCE_DIR/resources/fonts/FONT1" "$work/FONT1"
  printf 'PL L\n' > "$work/parm"
  (cd "$work" && "$KLADOS" HILLS.KLD parm hills.ps < /dev/null > klados.log 2>&1) ||
    { cat "$work/klados.log" >&2; echo "e2e: klados failed" >&2; exit 1; }
  grep -qF "DRAWING OF DIAGRAM COMPLETED" "$work/klados.log" ||
    { cat "$work/klados.log" >&2; echo "e2e: klados did not draw" >&2; exit 1; }
  grep -qF "showpage" "$work/hills.ps" || { echo "e2e: no PostScript page" >&2; exit 1; }
  if grep -qiF "error" "$work/klados.log"; then
    cat "$work/klados.log" >&2
    echo "e2e: klados reported an error" >&2
    exit 1
  fi
fi
echo "item E end-to-end: passed"
