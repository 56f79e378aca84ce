#!/usr/bin/env bash
# make bench-peers: our benchmarks against the tools users would otherwise
# pick (SciPy's pdist, fastcluster, R with vegan), as one ratio table.
#
# The peers are benchmark-only dependencies, installed here with apt when
# missing (never by scripts/setup.sh, so `make test` and `make run` do not
# need them); a peer that cannot be installed or run shows n/a.
# BENCH_PEERS_LARGE=1 adds the clustering rows at n = 20,000 (several GB of
# memory and many minutes on both sides).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
out="$build/peers"
mkdir -p "$out"
rm -f "$out"/*_bench.json "$out"/peers_*.txt

peers=(python3-scipy python3-fastcluster r-cran-vegan)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench-peers: installing the peers: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; elif command -v sudo >/dev/null; then SUDO="sudo"; else SUDO="none"; fi
  if [ "$SUDO" = none ]; then
    echo "bench-peers: not root and no sudo; their columns show n/a (install: ${missing[*]})" >&2
  else
    export DEBIAN_FRONTEND=noninteractive
    log="$out/apt.log"
    for p in "${missing[@]}"; do  # one at a time: one that fails leaves the others
      $SUDO apt-get install -y -q --no-install-recommends "$p" >>"$log" 2>&1 ||
        { $SUDO apt-get update -q >>"$log" 2>&1 &&
          $SUDO apt-get install -y -q --no-install-recommends "$p" >>"$log" 2>&1; } ||
        echo "bench-peers: could not install $p (see $log); its column shows n/a" >&2
    done
  fi
fi

CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$here/../.." && pwd)}" \
  cmake --build "$build" -j "${JOBS:-2}" --target distance_bench cluster_bench diversity_bench \
    eigen_bench || {
  echo "bench-peers: our benchmarks did not build" >&2
  exit 1
}

# Our side: the same work as each peer, from data already in memory, the
# median of three repetitions as JSON.
run_ours() {
  local name="$1" json="$2" filter="$3"
  shift 3
  echo "bench-peers: $name ($filter)"
  "$build/bench/$name" --benchmark_filter="$filter" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$json.json" --benchmark_out_format=json "$@" >"$out/$json.log" 2>&1 ||
    echo "bench-peers: $name failed; its rows show n/a" >&2
}
three=--benchmark_repetitions=3
run_ours distance_bench distance_bench '^inMemory/(Euclidean|PercentSimilarity|Pearson)/'
# The same on one core: the peers use one, and a machine busy with other work
# slows our threads more than it slows them.
ZELK_THREADS=1 run_ours distance_bench distance_bench.1thread \
  '^inMemory/(Euclidean|PercentSimilarity|Pearson)/'
run_ours diversity_bench diversity_bench '^BM_SampleIndices/(2/0|3/0|3/1)$' $three
run_ours cluster_bench cluster_bench '^BM_ClusterInMemory/strategy:(1|2|4|6|7)/n:2000$' $three
# The eigenanalysis of a correlation matrix (the tridiagonal method), with all
# cores and on one, as numpy's and R's LAPACK run.
run_ours eigen_bench eigen_bench '^BM_EigenCorrelation/(1000|2000)/' $three
ZELK_THREADS=1 run_ours eigen_bench eigen_bench.1thread '^BM_EigenCorrelation/(1000|2000)/' $three
large=""
if [ "${BENCH_PEERS_LARGE:-0}" = 1 ]; then
  # One run each: minutes per strategy.
  ZK_BENCH_LARGE=1 run_ours cluster_bench cluster_large_bench \
    '^BM_ClusterInMemory/strategy:(1|2|4|6|7)/n:20000/'
  large=large
fi

# The peers, on one core (an optimised BLAS would otherwise take them all).
# Debian's python3 is the one with python3-scipy.
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
if command -v "$py" >/dev/null; then
  echo "bench-peers: numpy, SciPy and fastcluster"
  "$py" "$here/peers.py" $large >"$out/peers_python.txt" 2>"$out/peers_python.err" ||
    echo "bench-peers: the Python peers failed (see $out/peers_python.err)" >&2
fi
if command -v Rscript >/dev/null; then
  echo "bench-peers: R and vegan"
  Rscript "$here/peers.R" >"$out/peers_R.txt" 2>"$out/peers_R.err" ||
    echo "bench-peers: the R peers failed (see $out/peers_R.err)" >&2
fi

echo
# Which BLAS and LAPACK numpy and R load: Debian's default (the reference
# implementation) unless an optimised one was installed.
for lib in libblas.so.3 liblapack.so.3; do
  echo "$lib: $(readlink -f "/usr/lib/x86_64-linux-gnu/$lib" 2>/dev/null || echo unknown)"
done
if command -v "$py" >/dev/null; then
  "$py" "$here/table.py" "$out"
else
  echo "bench-peers: no python3 to print the table; the raw figures are in $out" >&2
  exit 1
fi
