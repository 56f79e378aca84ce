#!/usr/bin/env bash
# Work files in a real run paged through the disk: a hard link to a file
# outside the work directory, a symbolic link and a FIFO planted under this
# run's work-file names are never written through and never end the run;
# a user's own file with an old work-file name survives; the work file of a
# killed run is removed at start; the run leaves none of its own behind.
set -eu
ZELKSHAR=$1
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'e2e_cleanup; rm -rf "$work"' EXIT
mkdir "$work/data" "$work/outside"
cp "$SOURCE_DIR/tests/diversity/data/MEADOW.ZKS" "$work/data/"
echo "the victim's contents" > "$work/outside/victim"
echo "a user's own file" > "$work/data/090503a.tmp"
dead=$(sh -c 'echo $$')  # a process that has ended
stale="zelk-$dead-0123abcda.tmp"
echo "left by a killed run" > "$work/data/$stale"

# The program runs as this shell's process (exec), so $$ is its process id.
cat > "$work/launch.sh" <<LAUNCH
#!/bin/sh
ln "$work/outside/victim" "zelk-\$\$-0000beefa.tmp"
ln -s "$work/outside/victim" "zelk-\$\$-0000beefb.tmp"
mkfifo "zelk-\$\$-0000beefc.tmp"
echo \$\$ > "$work/pid"
exec "$ZELKSHAR"
LAUNCH

e2e_start "$work/data" "ZELK=$work/data" ZELK_MEMORY=21000 ZELK_WORK_FILE_TAG=0000beef \
  sh "$work/launch.sh"
e2e_wait "PRESS ANY OTHER KEY TO CONTINUE..."
pid=$(cat "$work/pid")
[ ! -e "$work/data/$stale" ] || e2e_fail "the stale work file was not removed"
e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys f
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "MEADOW"
e2e_keys Enter
e2e_wait "R - Run Analysis"
e2e_output_to_file
e2e_keys r
e2e_wait "Enter output filename:"
e2e_escape
e2e_type "meadow.out"
e2e_keys Enter
e2e_wait "ANALYSIS FINISHED"
e2e_screen | grep -qF "SETTING UP TEMPORARY FILES..." || e2e_fail "the run did not page"

check_planted() {
  [ "$(cat "$work/outside/victim")" = "the victim's contents" ] || e2e_fail "victim written ($1)"
  [ "$(stat -c %h "$work/outside/victim")" = 2 ] || e2e_fail "hard link removed ($1)"
  [ -L "$work/data/zelk-$pid-0000beefb.tmp" ] || e2e_fail "symbolic link removed ($1)"
  [ -p "$work/data/zelk-$pid-0000beefc.tmp" ] || e2e_fail "FIFO removed ($1)"
  [ "$(cat "$work/data/090503a.tmp")" = "a user's own file" ] || e2e_fail "user's file lost ($1)"
  own=$(find "$work/data" -name "zelk-$pid-*.tmp" ! -name "zelk-$pid-0000beef?.tmp")
  [ -z "$own" ] || e2e_fail "work files left behind ($1): $own"
}
check_planted "after the analysis"

e2e_keys x
e2e_wait "Choose analysis desired"
e2e_keys q
e2e_wait "EXIT=0"
check_planted "after the exit"
echo "work files end-to-end: passed"
