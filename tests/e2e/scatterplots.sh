#!/usr/bin/env bash
# Scatterplots of main-menu item A in a real terminal, on the bog fixture
# with the default options and the report to a file (settings from a
# ZELK.CNF of the test's own, clock fixed):
#  1. "Text" scatterplots: 3 axes of the loadings and 2 of the scores asked
#     for at the question; the character plots are in the report, compared
#     with the golden report.
#  2. "Graphic" scatterplots in a window on a virtual X display (xvfb-run),
#     2 axes from the settings: each plot waits for a key typed in the
#     terminal; the PNG and SVG pictures are written beside the report, the
#     SVG is well-formed XML with one mark per point, and the report names
#     every picture. Skipped with a message when xvfb-run is missing.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
GOLDEN=$SOURCE_DIR/tests/golden/ordination/bog_text_scatterplots.out

# write_settings GRAPHIC PLOTS: ZELK.CNF with the defaults, the data in
# $work, the report to a file, Settings.graphicScatterplots GRAPHIC (T or F)
# and Settings.plotsPerAnalysis PLOTS (-1 asks).
write_settings() {
  local lines=("$work" .ZKS .ZKD .OUT .OT2 -9.9997000000E+04 15 1 15 1 15 14 "" .KLD .ORD "" ""
    " 1.0000000000E-06" 80 9 3 9 3 2 "$2" 6 2 1 1 4 1 1 1
    T F T F T F T F T "$1" F T F T F F F F F F)
  [ ${#lines[@]} -eq 53 ] || e2e_fail "ZELK.CNF needs 53 lines, not ${#lines[@]}"
  printf '%s\r\n' "${lines[@]}" >"$work/ZELK.CNF"
}

# start_analysis COMMAND...: the program started by COMMAND, through the
# title screen to the report name (the default, BOG.OUT).
start_analysis() {
  rm -f "$work"/BOG*.OUT "$work"/BOG*.png "$work"/BOG*.svg
  cp "$SOURCE_DIR/tests/ordination/data/BOG.ZKS" "$work/BOG.ZKS"
  e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-01-01 09:05:03'" "$@"
  e2e_past_title
  e2e_keys a
  e2e_wait "Enter name of input data file (? for directory):"
  e2e_type "BOG"
  e2e_keys Enter
  e2e_wait "R - Run Analysis"
  e2e_keys r
  e2e_wait "Enter output filename:"
  e2e_keys Enter
}

end_program() {
  e2e_keys x
  e2e_wait "Choose analysis desired"
  e2e_keys q
  e2e_wait "EXIT=0"
  e2e_cleanup
}

# 1. Text plots into the report.
write_settings F -1
start_analysis "$ZELKSHAR"
e2e_plot_axes 3  # loadings: (1,2), (1,3), (2,3)
e2e_plot_axes 2  # scores: (1,2)
e2e_wait "ANALYSIS FINISHED"
e2e_expect_report "$work/BOG.OUT" "$GOLDEN"
ls "$work" | grep -qE '\.(png|svg)$' && e2e_fail "text plots wrote pictures"
end_program
echo "scatterplots end-to-end: text plots passed"

# 2. Graphic plots kept as pictures.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "scatterplots end-to-end: graphic plots SKIPPED (xvfb-run is not installed)"
  exit 0
fi
write_settings T 2
# Under the sanitizers the X and GL libraries behind the window leak at exit
# (modules unloaded before the report); that is not ours, so leak checking
# is off for this one run.
start_analysis env ASAN_OPTIONS=detect_leaks=0 xvfb-run -a "$ZELKSHAR"
# wait_file NAME: waits until the picture NAME is in place.
wait_file() {
  local end=$((SECONDS + E2E_TIMEOUT))
  until [ -f "$work/$1" ]; do
    [ $SECONDS -lt $end ] || e2e_fail "no picture $1"
    sleep 0.1
  done
}
wait_file BOG-1-2.svg  # the loadings, shown in the window
e2e_screen | grep -qF "Graphics error" && e2e_fail "the graphics window did not open"
e2e_keys x  # a key in the terminal goes on
wait_file BOG_2-1-2.svg  # the scores
e2e_keys x
e2e_wait "ANALYSIS FINISHED"
for name in BOG-1-2.png BOG-1-2.svg BOG_2-1-2.png BOG_2-1-2.svg; do
  [ -s "$work/$name" ] || e2e_fail "picture $name missing or empty"
  grep -qF "Scatterplot of axis 1 against axis 2 written to $name" "$work/BOG.OUT" ||
    e2e_fail "the report does not name $name"
done
for name in BOG-1-2.png BOG_2-1-2.png; do
  [ "$(head -c 8 "$work/$name" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    e2e_fail "$name is not a PNG"
done
# svg_marks FILE: the number of marks, after checking that the file is XML.
svg_marks() {
  if command -v python3 >/dev/null 2>&1; then
    python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(sum(1 for e in root.iter() if e.tag.endswith('circle')))
PY
  elif command -v xmllint >/dev/null 2>&1; then
    xmllint --noout "$1" && grep -c "<circle" "$1"
  else
    echo "scatterplots end-to-end: no XML parser, counting marks only" >&2
    grep -c "<circle" "$1"
  fi
}
marks=$(svg_marks "$work/BOG-1-2.svg") || e2e_fail "BOG-1-2.svg is not well-formed XML"
[ "$marks" = 12 ] || e2e_fail "BOG-1-2.svg has $marks marks, not one per species (12)"
marks=$(svg_marks "$work/BOG_2-1-2.svg") || e2e_fail "BOG_2-1-2.svg is not well-formed XML"
[ "$marks" = 22 ] || e2e_fail "BOG_2-1-2.svg has $marks marks, not one per station (22)"
end_program
echo "scatterplots end-to-end: graphic plots passed"
