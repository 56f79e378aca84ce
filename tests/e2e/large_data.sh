#!/usr/bin/env bash
# Larger data in a real terminal: main-menu D on a table of 20,000 objects
# (three variables) with matrix output None, then main-menu E on a
# 20,000-object distance matrix file (written beforehand from the command
# line) with ZELK_MEMORY=1G, so that the matrix is paged through a work file.
# The fusion levels of the report are checked against fastcluster's single
# linkage of the same (rounded) distances: nearest neighbour levels are the
# same whichever of the many tied pairs of three-decimal distances goes
# first, where average linkage may take another equally right path. Without
# python3-fastcluster that check is skipped with a message (exit code 77).
# Needs about 5 GB of disk.
set -eu
ZELKSHAR=$1
. "$(dirname "$0")/lib.sh"
work=$(cd "$(mktemp -d)" && pwd -P)
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt 6000000 ]; then
  rmdir "$work"
  echo "large data end-to-end: skipped: under 6 GB free in $(dirname "$work")"
  exit 77
fi
trap 'e2e_cleanup; rm -rf "$work"' EXIT
E2E_TIMEOUT=900

e2e_wide_table "$work/BIG.ZKS" 20000 23 "Twenty thousand sites"

# D with no matrix output and nothing printed.
e2e_start "$work" "ZELK=$work" "ZELK_FIXED_CLOCK='1990-03-05 13:00:07'" "$ZELKSHAR"
e2e_past_title
e2e_keys d
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "BIG"
e2e_keys Enter
e2e_wait "3 rows x 20000 columns"
e2e_wait "C - Coefficient              Default: Euclidean Dist."
e2e_keys m
e2e_wait "N - No Matrix Output"
e2e_keys n
e2e_wait "M - Matrix Output            Default: None"
e2e_printout_off d m
e2e_keys r
e2e_wait "Enter output filename:"
e2e_keys Enter
e2e_finish_and_quit
[ ! -e "$work/BIG.ZKD" ] || e2e_fail "a matrix file was written with matrix output None"

(cd "$work" && "$ZELKSHAR" distance BIG.ZKS --matrix-format lower-diag --no-print-data \
  --no-print-matrix --force -o matrix.out --matrix BIG.ZKD </dev/null) ||
  e2e_fail "the matrix file was not written"

# E paged: nearest neighbour, nothing printed.
e2e_start "$work" "ZELK=$work" "ZELK_MEMORY=1G" "ZELK_FIXED_CLOCK='1990-03-05 13:00:07'" \
  "$ZELKSHAR"
e2e_past_title
e2e_keys e
e2e_wait "Enter name of input data file (? for directory):"
e2e_type "BIG"
e2e_keys Enter
e2e_wait "M - Clustering Method        Default: Unweighted Pair Group"
e2e_keys m
e2e_wait "Choose Clustering Method"
e2e_keys n
e2e_wait "M - Clustering Method        Default: Nearest Neighbor"
e2e_printout_off d
e2e_keys r
e2e_wait "Enter output filename:"
e2e_keys Enter
e2e_wait "Enter tree description output filename:"
e2e_keys Enter
e2e_finish_and_quit
grep -q "COL20000" "$work/BIG.KLD" || e2e_fail "the tree lacks object 20000"
e2e_no_work_files

# Debian's Python, where python3-fastcluster installs (not a user's own).
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
if ! "$PYTHON" -c "import fastcluster, numpy, scipy" 2>/dev/null; then
  echo "large data end-to-end: fusion levels not checked: python3-fastcluster (with numpy and" \
       "scipy) is not installed"
  exit 77
fi
"$PYTHON" - "$work/BIG.ZKS" "$work/BIG.OT2" <<'PY'
import sys
import numpy as np
import fastcluster
from scipy.spatial.distance import pdist

rows = [line.split() for line in open(sys.argv[1]).read().splitlines()[1:] if line.strip()]
x = np.array(rows, dtype=float).T          # objects are the columns
d = np.round(pdist(x), 3)                   # as the matrix file holds them
ours = []
for line in open(sys.argv[2]):
    f = line.split()
    # NODE  GROUP 1 (two words or one)  GROUP 2  DISSIMILARITY  SIZE
    if len(f) >= 4 and f[0].isdigit() and f[-1].isdigit():
        try:
            ours.append(float(f[-2]))
        except ValueError:
            pass
theirs = np.sort(fastcluster.linkage(d, method="single")[:, 2])
ours = np.sort(np.array(ours))
if len(ours) != len(theirs):
    sys.exit(f"{len(ours)} fusions in the report, {len(theirs)} from fastcluster")
worst = np.max(np.abs(ours - theirs))
if worst > 0.0015:
    sys.exit(f"fusion levels differ from fastcluster's by up to {worst}")
print(f"{len(ours)} fusion levels agree with fastcluster (largest difference {worst:.4f})")
PY
echo "large data end-to-end: passed"
