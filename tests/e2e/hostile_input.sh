#!/usr/bin/env bash
# Hostile input in a real terminal: headers asking for more than the matrix
# store can hold are refused with a message and the main menu comes back;
# nothing is created and the program carries on to a normal quit.
set -eu
ZELKSHAR=$1
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT

printf '* 1000000 1000000 T\n1 2 3\n' > "$work/HUGE.ZKS"
printf '* 1000001 1 tall\n1\n' > "$work/TALL.ZKS"
printf '* 1000000 DIS big\n1 2 3\n' > "$work/BIG.ZKD"
printf '1 2 3 4\n' > "$work/BARE.ZKS"

e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_past_title

# refused KEY FILE LINE: main-menu KEY on FILE shows the header message with LINE.
refused() {
  e2e_keys "$1"
  e2e_wait "Enter name of input data file (? for directory):"
  e2e_type "$2"
  e2e_keys Enter
  e2e_wait "Error found in data file header"
  e2e_wait "$3"
  e2e_wait "Press any key to continue..."
  e2e_keys x
  e2e_wait "Choose analysis desired"
}

refused f HUGE "a matrix of 2267664400 pages of 21 x 21 values (at most 2147483646)."
refused d TALL "  The numbers of rows and columns must be at most 1000000."
refused e BIG "bytes, more than the memory and the disk"

# No header: the counts typed at the prompts are checked the same way.
e2e_keys f
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "BARE"
e2e_keys Enter
e2e_wait "Is this the file you wish to analyze?"
e2e_keys y
e2e_wait "Are data labels included in the data file?"
e2e_keys n
e2e_wait "Enter the number of rows"
e2e_type "1000000"
e2e_keys Enter
e2e_wait "Enter the number of columns"
e2e_type "1000000"
e2e_keys Enter
e2e_wait "Error found in data file header"
e2e_wait "Press any key to continue..."
e2e_keys x
e2e_wait "Choose analysis desired"

leftover=$(find "$work" -maxdepth 1 -type f ! -name '*.ZKS' ! -name '*.ZKD' ! -name 'ZELK.CNF')
[ -z "$leftover" ] || e2e_fail "files made for refused data: $leftover"

e2e_keys q
e2e_wait "EXIT=0"
echo "hostile input end-to-end: passed"
