#!/usr/bin/env bash
# Fails when the folders of src/ include each other in a cycle, or when the
# tree plotter includes anything but itself and the platform layer.
# The folder of a file is its directory under src/ (analyses/cluster, core, ...).
set -u
src="$(cd "$(dirname "$0")/../src" && pwd)"
edges=$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+(/[a-z_]+)*/[a-z_0-9]+\.h"' \
          --include='*.h' --include='*.cpp' . |
        sed -E 's#^\./##; s#:[[:space:]]*\#[[:space:]]*include[[:space:]]+"# #; s#"$##' |
        awk '{ from=$1; sub(/\/[^\/]+$/, "", from); to=$2; sub(/\/[^\/]+$/, "", to);
               if (from != to) print from, to }' | sort -u)
status=0
bad=$(printf '%s\n' "$edges" | awk '$1 == "plotter" && $2 != "platform"')
if [ -n "$bad" ]; then
  echo "check_layers: the plotter may include only platform headers:"
  printf '  %s\n' "$bad"
  status=1
fi
# tsort reports a cycle on standard error.
cycle=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null)
if [ -n "$cycle" ]; then
  echo "check_layers: the folders of src/ include each other in a cycle:"
  printf '%s\n' "$cycle" | sed 's/^/  /'
  printf '%s\n' "$edges" | sed 's/^/  edge: /'
  status=1
fi
[ $status -eq 0 ] && echo "check_layers: $(printf '%s\n' "$edges" | wc -l) folder edges, no cycle"
exit $status
