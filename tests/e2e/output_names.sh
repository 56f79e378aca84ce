#!/usr/bin/env bash
# One file is never two outputs of a run: in cluster analysis the report's
# name (also through a symbolic link) is refused for the tree description
# file, and the tree description file's name for the tree order file; each
# refusal asks again, and the run then writes three separate files.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
cp "$SOURCE_DIR/examples/PONDDIST.ZKD" "$work/"
echo "old" > "$work/report.out"
ln -s report.out "$work/link.out"

e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_past_title
e2e_keys e
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "PONDDIST"
e2e_keys Enter
e2e_wait "D - Tree Order File          Default: No"
e2e_keys d
e2e_wait "D - Tree Order File          Default: Yes"
e2e_keys r
e2e_wait "Enter output filename:"
e2e_escape
e2e_type "report.out"
e2e_keys Enter
# The existing report is confirmed for overwriting.
e2e_wait "already exists"
e2e_keys y

# enter_name PROMPT NAME: types NAME (confirming an overwrite) at PROMPT.
enter_name() {
  e2e_wait "$1"
  e2e_escape
  e2e_type "$2"
  e2e_keys Enter
  sleep 0.5
  if e2e_screen | grep -v '^ *$' | tail -1 | grep -qF "already exists, overwrite?"; then
    e2e_keys y
  fi
}
enter_name "Enter tree description output filename:" "link.out"
e2e_wait "Tree description filename must be different from report filename; try again"
enter_name "Enter tree description output filename:" "tree.kld"
enter_name "Enter tree order output filename:" "tree.kld"
e2e_wait "Tree order filename must be different from the other output filenames; try again"
enter_name "Enter tree order output filename:" "tree.ord"
e2e_wait "ANALYSIS FINISHED"

grep -qF "CLUSTER" "$work/report.out" || e2e_fail "no report in report.out"
[ -L "$work/link.out" ] || e2e_fail "the link was replaced"
head -c 1 "$work/tree.kld" | grep -qF "(" || e2e_fail "tree.kld is not a tree description"
[ -s "$work/tree.ord" ] || e2e_fail "no tree order file"
cmp -s "$work/tree.kld" "$work/tree.ord" && e2e_fail "tree files are one file"
cmp -s "$work/report.out" "$work/tree.kld" && e2e_fail "report and tree file are one file"

e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
echo "output names end-to-end: passed"
