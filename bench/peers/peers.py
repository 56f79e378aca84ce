"""Times the Python peers on data shaped like our benchmarks' data.

Prints one line per measurement: "<key> <milliseconds>", the median of three
runs after a warm-up (time.perf_counter), as our side reports the median of
three repetitions. A peer whose module is missing prints nothing for
its keys, and the table shows n/a.
"""
import sys
import time

REPEATS = 3


def median_ms(fn, repeats=REPEATS):
    if repeats > 1:
        fn()  # warm up
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return sorted(times)[len(times) // 2] * 1000


def emit(key, ms):
    print(f"{key} {ms:.3f}", flush=True)


def correlation_matrix(np, n):
    """Correlations of n variables over n + 20 objects driven by five common
    factors, as eigen_bench's matrices."""
    rng = np.random.default_rng(1000 + n)
    factors = rng.standard_normal((5, n + 20))
    loads = rng.standard_normal((n, 5))
    x = loads @ factors + 0.7 * rng.standard_normal((n, n + 20))
    return np.corrcoef(x)


def main():
    large = len(sys.argv) > 1 and sys.argv[1] == "large"
    try:
        import numpy as np
    except ImportError:
        return
    # The eigenanalysis with eigenvectors (LAPACK's dsyevd), on one core.
    for n in (1000, 2000):
        c = correlation_matrix(np, n)
        emit(f"eigen.{n}.numpy", median_ms(lambda: np.linalg.eigh(c)))
    rng = np.random.default_rng(1989)
    # 2000 objects described by 500 rows: about 40 % zeros, the rest 0.1..100
    # in steps of 0.1 (distance_bench's data).
    zeros = rng.random((2000, 500)) < 0.4
    X = np.where(zeros, 0.0, rng.integers(0, 1000, (2000, 500)) / 10 + 0.1)
    try:
        from scipy.spatial.distance import pdist
    except ImportError:
        pdist = None
    if pdist is not None:
        emit("dist.euclidean.pdist", median_ms(lambda: pdist(X, "euclidean")))
        emit("dist.bray.pdist", median_ms(lambda: pdist(X, "braycurtis")))
        emit("dist.pearson.pdist", median_ms(lambda: pdist(X, "correlation")))
    try:
        import fastcluster
    except ImportError:
        return
    # Distances uniform in (0, 1), as cluster_bench's matrices.
    sizes = [2000, 20000] if large else [2000]
    for n in sizes:
        D = np.random.default_rng(n).random(n * (n - 1) // 2)
        for method in ["single", "complete", "average", "centroid", "median"]:
            # One run each at 20,000, as our side.
            emit(f"cluster.{method}.{n}.fastcluster",
                 median_ms(lambda: fastcluster.linkage(D, method=method),
                           REPEATS if n <= 2000 else 1))
        del D


if __name__ == "__main__":
    main()
