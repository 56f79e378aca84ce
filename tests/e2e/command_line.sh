#!/usr/bin/env bash
# Analyses from the command line, as a batch job runs them: no terminal,
# standard input at its end. Distances of the pond data, a cluster analysis
# of the matrix they give, and KLADOS drawing the tree; then bad usage (2)
# and a missing input (1), ordinations that overflow (1), and a principal
# coordinates analysis paged through work files giving the report it gives
# in memory.
# Usage: command_line.sh ZELKSHAR KLADOS EXAMPLES_DIR
set -u
zelkshar=$1 klados=$2 examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples/POND.ZKS" "$examples/klados/PARMFILE.KLD" "$work/"
cd "$work" || exit 1
export ZELK="$work"  # no ZELK.CNF: the settings of a fresh installation
fail() { echo "command_line.sh: $*"; exit 1; }

"$zelkshar" distance POND.ZKS --coefficient squared-euclidean --matrix-format lower-diag \
  -o pond.out --matrix pond.zkd </dev/null 2>err.txt || fail "distance: exit $? $(cat err.txt)"
[ -s pond.out ] && [ -s pond.zkd ] || fail "distance wrote no report or matrix"
head -1 pond.zkd | grep -q -- '- SEUCLID$' || fail "matrix title: $(head -1 pond.zkd)"
[ ! -s err.txt ] || fail "distance said something: $(cat err.txt)"

"$zelkshar" cluster pond.zkd --matrix-format lower-diag --method minimum-variance \
  -o cluster.out --tree pond.kld --order pond.ord </dev/null 2>err.txt ||
  fail "cluster: exit $? $(cat err.txt)"
[ -s pond.kld ] && [ -s pond.ord ] || fail "cluster wrote no tree or order file"
grep -q "MINIMUM VARIANCE" cluster.out || fail "cluster report: $(head -30 cluster.out)"

"$klados" pond.kld PARMFILE.KLD pond.ps </dev/null >klados.txt 2>&1 ||
  fail "klados: exit $? $(cat klados.txt)"
head -1 pond.ps | grep -q '^%!PS-Adobe-3.0' || fail "no PostScript from klados"

"$zelkshar" distance POND.ZKS --coefficient kulczynski </dev/null 2>err.txt
status=$?
[ $status -eq 2 ] || fail "bad value: exit $status"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "bad value: $(cat err.txt)"

"$zelkshar" diversity NOSUCH.ZKS </dev/null 2>err.txt
status=$?
[ $status -eq 1 ] || fail "missing input: exit $status"
grep -q "NOSUCH.ZKS not found" err.txt || fail "missing input: $(cat err.txt)"

"$zelkshar" distance POND.ZKS -o pond.out --matrix pond.zkd </dev/null 2>err.txt
[ $? -eq 1 ] || fail "existing files overwritten without --force"
grep -q -- "--force" err.txt || fail "overwrite: $(cat err.txt)"
# Too little memory: the program's message on standard error and exit 1,
# both at start and for an analysis that cannot hold its data.
ZELK_MEMORY=16K "$zelkshar" diversity POND.ZKS --force </dev/null 2>err.txt
[ $? -eq 1 ] || fail "no memory at start: exit 0"
grep -q "Not enough memory available to allocate data structures" err.txt ||
  fail "no memory at start: $(cat err.txt)"
awk 'BEGIN { n = 400; print "* " n " DIS Four hundred";
             for (i = 1; i <= n; i++) { line = "";
               for (j = 1; j <= i; j++) line = line (i == j ? 0 : (i + j) % 17 + 1) " ";
               print line } }' > F400.ZKD
ZELK_MEMORY=30K "$zelkshar" cluster F400.ZKD --no-print-data --force </dev/null 2>err.txt
[ $? -eq 1 ] || fail "cluster without memory: exit 0"
grep -q "Not enough memory available to cluster this data set" err.txt ||
  fail "cluster without memory: $(cat err.txt)"
[ ! -e F400.KLD ] || fail "cluster without memory wrote a tree file"
# Values near 1E200 overflow in each ordination: its message on standard
# error, at the end of the report instead of the tables, and exit 1.
printf '*L 3 4 Huge values\nP Q R S\nA 1E200 2E200 3E200 5E200\nB 7E200 1E200 2E200 1E199\nC 2 0 1 1\n' > HUGE.ZKS
printf '* 3 DIS Huge distances\n0\n1E200 0\n2E200 3E200 0\n' > HUGE.ZKD
for run in "pca HUGE.ZKS cross products" "ca HUGE.ZKS cross products" \
           "pcoa HUGE.ZKD centered matrix"; do
  set -- $run
  analysis=$1 input=$2 matrix="$3 $4"
  "$zelkshar" "$analysis" "$input" --plots none -o huge.out --force </dev/null 2>err.txt
  status=$?
  [ $status -eq 1 ] || fail "$analysis of huge values: exit $status"
  grep -q "Overflow in the $matrix (values too large)" err.txt ||
    fail "$analysis of huge values: $(cat err.txt)"
  grep -q "Ordination cannot be computed" huge.out || fail "$analysis report: $(cat huge.out)"
  grep -q "EIGENVALUE" huge.out && fail "$analysis printed an eigenvalue table"
done
# Principal coordinates of 160 objects (the tridiagonal method) in memory and
# paged through work files with a quarter of that memory: the same report.
awk 'BEGIN { srand(11); n = 160; print "* " n " DIS City-block distances";
             for (i = 1; i <= n; i++) { for (k = 1; k <= 5; k++) p[i, k] = rand() * 10; line = "";
               for (j = 1; j <= i; j++) { d = 0;
                 for (k = 1; k <= 5; k++) { t = p[i, k] - p[j, k]; d += t < 0 ? -t : t }
                 line = line sprintf("%.4f ", d) }
               print line } }' > C160.ZKD
export ZELK_FIXED_CLOCK='1990-01-01 09:05:03'
"$zelkshar" pcoa C160.ZKD --plots none -o memory.out --force </dev/null 2>err.txt ||
  fail "pcoa of 160 objects: exit $? $(cat err.txt)"
ZELK_MEMORY=250K "$zelkshar" pcoa C160.ZKD --plots none -o paged.out --force </dev/null 2>err.txt ||
  fail "paged pcoa of 160 objects: exit $? $(cat err.txt)"
grep -q "NEGATIVE EIGENVALUES SUM TO" memory.out || fail "pcoa of 160 objects: $(head -40 memory.out)"
cmp -s <(sed 1,12d memory.out) <(sed 1,12d paged.out) ||
  fail "paged pcoa differs: $(diff <(sed 1,12d memory.out) <(sed 1,12d paged.out) | head -5)"
# 20,000 species at 20 samples: principal components and correspondence
# analysis take the samples' cross products (the small side) and finish with
# the nineteen axes of non-zero eigenvalue.
awk 'BEGIN { srand(5); m = 20000; n = 20; printf "*L %d %d Species by samples\n", m, n;
             line = ""; for (j = 1; j <= n; j++) line = line sprintf("S%d ", j); print line;
             for (i = 1; i <= m; i++) { line = sprintf("SP%d", i);
               for (j = 1; j <= n; j++) line = line " " (rand() < 0.6 ? 0 : int(rand() * 100));
               print line } }' > WIDE.ZKS
for analysis in pca ca; do
  "$zelkshar" "$analysis" WIDE.ZKS --no-print-data --no-print-matrix --min-eigenvalue kaiser \
    --plots none -o wide.out --force </dev/null 2>err.txt || fail "$analysis of 20,000 species: exit $? $(cat err.txt)"
  grep -q "^ 19  " wide.out || fail "$analysis of 20,000 species: $(grep -A25 PERCENT wide.out)"
  grep -q "^ 20  " wide.out && fail "$analysis of 20,000 species kept an axis of eigenvalue 0"
done
unset ZELK_FIXED_CLOCK
ls ./*.tmp >/dev/null 2>&1 && fail "work files left"
echo "command_line.sh: ok"
