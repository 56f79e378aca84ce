"""Prints the ratio table of `make bench-peers`.

Usage: table.py OUT_DIR. Reads our Google Benchmark JSON files
(OUT_DIR/*_bench.json) and the peers' "<key> <milliseconds>" lines
(OUT_DIR/peers_*.txt). Ratio = our time / the peer's (below 1: we are
faster). A missing measurement on either side prints n/a.
"""
import glob
import json
import os
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def ours(out_dir):
    """Median real time in ms per benchmark run name."""
    times = {}
    for path in glob.glob(os.path.join(out_dir, "*_bench.json")):
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            name = b.get("run_name", b.get("name", ""))
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            ms = b["real_time"] * UNIT_MS.get(b.get("time_unit", "ns"), 1e-6)
            if b.get("run_type") == "aggregate" or name not in times:
                times[name] = ms
    return times


def peers(out_dir):
    times = {}
    for path in glob.glob(os.path.join(out_dir, "peers_*.txt")):
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    try:
                        times[parts[0]] = float(parts[1])
                    except ValueError:
                        pass
    return times


def find(times, prefix):
    for name, ms in times.items():
        if name == prefix or name.startswith(prefix + "/"):
            return ms
    return None


CLUSTER = [("single", 6), ("complete", 7), ("average", 1), ("centroid", 2), ("median", 4)]


def rows():
    yield "Euclidean distances, 2000 objects", "inMemory/Euclidean", [
        ("pdist", "dist.euclidean.pdist"), ("vegdist", "dist.euclidean.vegdist")]
    yield "Percent similarity / Bray-Curtis, 2000", "inMemory/PercentSimilarity", [
        ("pdist", "dist.bray.pdist"), ("vegdist", "dist.bray.vegdist")]
    yield "Pearson correlation, 2000 objects", "inMemory/Pearson", [
        ("pdist", "dist.pearson.pdist")]
    for n in (2000, 20000):
        for method, code in CLUSTER:
            yield (f"Clustering {method}, n = {n}", f"BM_ClusterInMemory/strategy:{code}/n:{n}",
                   [("fastcluster", f"cluster.{method}.{n}.fastcluster")])
    yield "Brillouin, whole counts", "BM_SampleIndices/3/0", [
        ("R lfactorial", "diversity.brillouin.counts.R")]
    yield "Brillouin, fractional abundances", "BM_SampleIndices/3/1", [
        ("R lfactorial", "diversity.brillouin.fractional.R")]
    yield "Shannon", "BM_SampleIndices/2/0", [("vegan", "diversity.shannon.vegan")]


def cell(ms):
    return "n/a" if ms is None else f"{ms:.1f}"


def main():
    out_dir = sys.argv[1]
    our, peer = ours(out_dir), peers(out_dir)
    header = f"{'what':<40} {'ours ms':>10} {'peer':>13} {'peer ms':>10} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    for label, our_key, candidates in rows():
        mine = find(our, our_key)
        # The fastest peer present for the row.
        found = [(peer[k], name) for name, k in candidates if k in peer]
        best_ms, best_name = min(found) if found else (None, candidates[0][0])
        ratio = "n/a" if mine is None or best_ms is None or best_ms == 0 else f"{mine / best_ms:.2f}"
        print(f"{label:<40} {cell(mine):>10} {best_name:>13} {cell(best_ms):>10} {ratio:>7}")
    print("ratio = ours / peer (below 1: ours faster); wall clock, the median of three runs "
          "(one at n = 20000); ours with all cores (ZELK_THREADS).")


if __name__ == "__main__":
    main()
