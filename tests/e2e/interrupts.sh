#!/usr/bin/env bash
# Stopping ZELKSHAR in the middle of a long distance run, as a user or the
# system would: Ctrl-C in the terminal, SIGTERM and SIGHUP to the process.
# Each ends the program within a second with exit code 255; the work files
# are gone, the matrix file of an earlier run is byte for byte as it was, no
# temporary is left beside it, and the partial report says the analysis was
# interrupted. Then a resize below 80 x 25 and back redraws the same screen.
set -eu
ZELKSHAR=$1
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT

# 500 rows by 2000 columns (objects): a few seconds of distances, paged.
awk 'BEGIN { srand(7); print "* 500 2000 Long run";
             for (i = 0; i < 500; i++) { line = "";
               for (j = 0; j < 2000; j++) line = line int(rand() * 100) " ";
               print line } }' > "$work/BIG.ZKS"
printf '* 1 DIS matrix of an earlier run\r\n0.000\r\n' > "$work/BIG.ZKD"
cp "$work/BIG.ZKD" "$work/earlier.zkd"

# fresh_server: ends this tmux server (e2e_start takes another name).
fresh_server() { e2e_cleanup; }

# run_until_calculating: starts ZELKSHAR, runs D on BIG to "CALCULATING - Column".
run_until_calculating() {
  rm -f "$work/pid" "$work/BIG.OUT"
  e2e_start "$work" "ZELK=$work" "ZELK_MEMORY=4M" \
    bash -c "'echo \$\$ > $work/pid; exec $ZELKSHAR'"
  e2e_past_title
  e2e_keys d
  e2e_wait "Enter name of input data file (? for directory):"
  e2e_type "BIG"
  e2e_keys Enter
  e2e_wait "R - Run Analysis"
  e2e_keys r
  e2e_wait "Enter output filename:"
  e2e_keys Enter
  e2e_wait "Enter matrix output filename:"
  e2e_keys Enter
  e2e_wait "already exists, overwrite?"
  e2e_keys Enter
  E2E_TIMEOUT=30 e2e_wait "CALCULATING - Column"
}

# stopped_within_a_second: the pane shows EXIT=255 within one second.
stopped_within_a_second() {
  local i
  for i in $(seq 1 10); do
    e2e_screen | grep -qF "EXIT=255" && return 0
    sleep 0.1
  done
  e2e_fail "not stopped with exit code 255 within a second"
}

nothing_left_behind() {
  cmp -s "$work/BIG.ZKD" "$work/earlier.zkd" || e2e_fail "the earlier matrix file changed"
  if ls -A "$work" | grep -E '^\.BIG|\.tmp$' >/dev/null; then
    ls -A "$work" >&2
    e2e_fail "a work file or temporary was left"
  fi
  grep -q "^Analysis interrupted at - " "$work/BIG.OUT" ||
    e2e_fail "the report does not say the analysis was interrupted"
}

run_until_calculating
e2e_keys C-c
stopped_within_a_second
nothing_left_behind
fresh_server

for signal in TERM HUP; do
  run_until_calculating
  kill -s "$signal" "$(cat "$work/pid")"
  stopped_within_a_second
  nothing_left_behind
  fresh_server
done

# A resize below 80 x 25 shows the message; back at 80 x 25 the screen is
# drawn again exactly as it was.
e2e_start "$work" "ZELK=$work" "$ZELKSHAR"
e2e_past_title
before=$(e2e_screen)
"${E2E_TMUX[@]}" resize-window -t main -x 70 -y 20
e2e_wait "needs a terminal of at least 80 x 25"
"${E2E_TMUX[@]}" resize-window -t main -x 80 -y 25
e2e_wait "Choose analysis desired"
sleep 0.3
after=$(e2e_screen)
[ "$before" = "$after" ] || {
  diff <(echo "$before") <(echo "$after") >&2
  e2e_fail "the screen after the resize differs"
}
e2e_keys q
e2e_wait "EXIT=0"
echo "e2e interrupts: passed"
