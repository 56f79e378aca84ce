#!/usr/bin/env bash
# Main-menu item S: the data directory changes by the "?" list of
# sub-directories and by a typed path, an empty answer keeps it, a missing one
# is refused, and the active path line under the menu follows every change.
set -eu
ZELKSHAR=$1
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
mkdir -p "$work/alpha/inner" "$work/beta"
touch "$work/plain.ZKS"

e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_past_title
e2e_expect_row 25 "Active drive\\path - $work"

# "?" lists the sub-directories: ".", "..", "alpha", "beta"; files are not listed.
e2e_keys s
e2e_wait "Enter new drive\\path"
e2e_wait "(\"ESC ?\" to list subdirectories): $work"
e2e_escape
e2e_type "?"
e2e_keys Enter
e2e_wait "Sub-directories of $work"
e2e_wait "Move w/ arrows, select w/ RETURN, ESC to quit"
screen=$(e2e_screen)
for name in "▓   .  " "▓   ..  " "▓   alpha  " "▓   beta  " "Bytes Free - "; do
  grep -qF -- "$name" <<<"$screen" || e2e_fail "the list lacks: $name"
done
grep -qF "plain.ZKS" <<<"$screen" && e2e_fail "a file is listed as a sub-directory"
e2e_keys Down Down Down Enter
e2e_wait "Choose analysis desired"
e2e_expect_row 25 "Active drive\\path - $work/beta"

# An empty answer keeps the directory.
e2e_keys s
e2e_wait "Enter new drive\\path"
e2e_escape
e2e_keys Enter
e2e_wait "Choose analysis desired"
e2e_expect_row 25 "Active drive\\path - $work/beta"

# A missing directory is refused and asked again; then a typed relative path.
e2e_keys s
e2e_wait "Enter new drive\\path"
e2e_escape
e2e_type "nowhere"
e2e_keys Enter
e2e_wait "Sub-directory not found"
e2e_escape
e2e_type "../alpha/inner"
e2e_keys Enter
e2e_wait "Choose analysis desired"
e2e_expect_row 25 "Active drive\\path - $work/alpha/inner"

e2e_keys q
e2e_wait "EXIT=0"
echo "item S end-to-end: passed"
