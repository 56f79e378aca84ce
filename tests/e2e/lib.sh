#!/usr/bin/env bash
# Shared steps for the end-to-end tests: run a program in a detached tmux
# session of 80x25, type keys, wait for text, read the screen, clean up.
# Every wait is bounded; the session is killed when the script exits.
set -u

E2E_SESSION="zk-e2e-$$-$RANDOM"
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"
E2E_TMUX=(tmux -L "$E2E_SESSION")

e2e_cleanup() { "${E2E_TMUX[@]}" kill-server >/dev/null 2>&1 || true; }
trap e2e_cleanup EXIT

# e2e_start DIR COMMAND...: runs COMMAND in DIR; when it ends, the pane shows "EXIT=<code>".
e2e_start() {
  local dir=$1; shift
  # A server of its own each time: a server just killed may still be going
  # away under the old name.
  E2E_SESSION="zk-e2e-$$-$RANDOM"
  E2E_TMUX=(tmux -L "$E2E_SESSION")
  "${E2E_TMUX[@]}" -f /dev/null new-session -d -s main -x 80 -y 25 -c "$dir" \
    "env LANG=C.UTF-8 TERM=xterm-256color $*; echo EXIT=\$?; sleep 30"
}

# e2e_screen: prints the 25 rows of the pane.
e2e_screen() { "${E2E_TMUX[@]}" capture-pane -p -t main; }

# e2e_keys KEY...: tmux key names or literal text (send-keys syntax).
e2e_keys() { "${E2E_TMUX[@]}" send-keys -t main "$@"; }

# e2e_type TEXT: literal text, no key names.
e2e_type() { "${E2E_TMUX[@]}" send-keys -t main -l "$1"; }

# e2e_escape: the Esc key alone; waits until the program has taken it as Esc,
# so that the next key does not join it in an Alt or escape sequence.
e2e_escape() {
  e2e_keys Escape
  sleep 0.3
}

# e2e_wait TEXT: waits until TEXT (fixed string) is on the screen; fails after the timeout.
e2e_wait() {
  local end=$((SECONDS + E2E_TIMEOUT))
  while [ $SECONDS -lt $end ]; do
    e2e_screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "e2e: timed out waiting for: $1" >&2
  echo "---- screen ----" >&2
  e2e_screen >&2
  return 1
}

# e2e_expect_row N TEXT: row N (1-based) of the screen, trailing blanks removed, equals TEXT.
e2e_expect_row() {
  local got
  got=$(e2e_screen | sed -n "${1}p" | sed 's/[[:space:]]*$//')
  if [ "$got" != "$2" ]; then
    echo "e2e: row $1 is [$got], expected [$2]" >&2
    return 1
  fi
}

# e2e_past_title: from the title screen to the main menu (any key).
e2e_past_title() {
  e2e_wait "PRESS ANY OTHER KEY TO CONTINUE..."
  e2e_keys x
  e2e_wait "Choose analysis desired"
}

# e2e_fail MESSAGE: prints the screen and fails.
e2e_fail() {
  echo "e2e: $1" >&2
  e2e_screen >&2
  exit 1
}

# e2e_plot_axes N: answers the scatterplots' "How many axes do you want
# plotted?" with N (0 plots nothing). Waits for a question whose answer line
# still shows the default 2, answers, and gives the program a moment to take
# the answer (the next question may follow at once, so the answered one
# cannot always be seen).
e2e_plot_axes() {
  local end=$((SECONDS + E2E_TIMEOUT)) screen last
  while :; do
    screen=$(e2e_screen)
    last=$(printf '%s\n' "$screen" | grep -F -- "=> " | tail -1 | sed 's/[[:space:]]*$//')
    if printf '%s\n' "$screen" | grep -qF "How many axes do you want plotted?" &&
      [ "$last" = "   => 2" ]; then
      break
    fi
    if [ $SECONDS -ge $end ]; then
      echo "e2e: timed out waiting for the axes question" >&2
      e2e_screen >&2
      return 1
    fi
    sleep 0.1
  done
  e2e_keys BSpace
  e2e_type "$1"
  e2e_keys Enter
  sleep 0.5
}

# e2e_wide_table FILE N SEED TITLE: a raw data file of 3 rows and N columns
# (objects) of random values 0..100 with three decimals.
e2e_wide_table() {
  awk -v n="$2" -v seed="$3" -v title="$4" 'BEGIN { srand(seed); print "* 3 " n " " title;
    for (i = 0; i < 3; i++) { line = "";
      for (j = 0; j < n; j++) line = line sprintf("%.3f ", rand() * 100);
      print line } }' > "$1"
}

# e2e_printout_off ITEM...: from an analysis's defaults menu, the printout
# options menu with each item (d: data, m: results matrix, s: the similarity
# matrix of the ordinations) switched off.
e2e_printout_off() {
  e2e_keys o
  e2e_wait "Choose Printout Options"
  local item
  for item in "$@"; do
    case $item in
      d) e2e_keys d && e2e_wait "D - Print Data                     Default: No" ;;
      m) e2e_keys m && e2e_wait "M - Print Results Matrix           Default: No" ;;
      s) e2e_keys m && e2e_wait "M - Print Similarity Matrix        Default: No" ;;
    esac
  done
  e2e_keys q
  e2e_wait "R - Run Analysis"
}

# e2e_finish_and_quit: past "ANALYSIS FINISHED" to the main menu, then Q;
# the program must end with exit code 0.
e2e_finish_and_quit() {
  e2e_wait "ANALYSIS FINISHED"
  e2e_keys x
  e2e_wait "Choose analysis desired"
  e2e_keys q
  e2e_wait "EXIT=0"
  e2e_cleanup
}

# e2e_expect_report FILE GOLDEN [NOTE]: FILE exists and, with the work
# directory written as @DIR@, equals GOLDEN; NOTE is added to the failure.
e2e_expect_report() {
  [ -f "$1" ] || e2e_fail "no report file"
  if ! sed "s|$work|@DIR@|g" "$1" | cmp -s - "$2"; then
    sed "s|$work|@DIR@|g" "$1" | diff - "$2" | head -20 >&2
    e2e_fail "report differs from $2${3:+ ($3)}"
  fi
}

# e2e_no_work_files: no work file is left in the work directory.
e2e_no_work_files() {
  local leftover
  leftover=$(find "$work" -maxdepth 1 -name '*.tmp')
  [ -z "$leftover" ] || e2e_fail "work files left behind: $leftover"
}

# e2e_output_to_file: from an analysis's defaults menu, the printout
# options' output destination set to File, back to the defaults menu.
e2e_output_to_file() {
  e2e_keys o
  e2e_wait "Choose Printout Options"
  e2e_keys o
  e2e_wait "S - Screen Only"
  e2e_keys f
  e2e_wait "Output Destination             Default: File   "
  e2e_keys q
  e2e_wait "R - Run Analysis"
}
