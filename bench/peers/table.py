"""Prints the ratio table of `make bench-peers`.

Usage: table.py OUT_DIR. Reads our Google Benchmark JSON files
(OUT_DIR/*_bench.json with all cores, OUT_DIR/*_bench.1thread.json with
ZELK_THREADS=1) and the peers' "<key> <milliseconds>" lines
(OUT_DIR/peers_*.txt). Ratio = our time / the peer's (below 1: we are
faster). A missing measurement on either side prints n/a.
"""
import glob
import json
import os
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def ours(out_dir, pattern):
    """Median real time in ms per benchmark run name."""
    times = {}
    for path in glob.glob(os.path.join(out_dir, pattern)):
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
    for n in (1000, 2000):
        for peer, key in (("numpy eigh", "numpy"), ("R eigen", "R")):
            yield (f"Eigenanalysis, {n} rows ({peer})", f"BM_EigenCorrelation/{n}",
                   [(peer, f"eigen.{n}.{key}")])


def cell(ms):
    return "n/a" if ms is None else f"{ms:.1f}"


def ratio(ours_ms, peer_ms):
    if ours_ms is None or peer_ms is None or peer_ms == 0:
        return "n/a"
    return f"{ours_ms / peer_ms:.2f}"


def main():
    out_dir = sys.argv[1]
    our, single = ours(out_dir, "*_bench.json"), ours(out_dir, "*_bench.1thread.json")
    peer = peers(out_dir)
    header = (f"{'what':<40} {'ours ms':>9} {'peer':>13} {'peer ms':>9} {'ratio':>6}"
              f" {'ours 1 core':>11} {'ratio':>6}")
    print(header)
    print("-" * len(header))
    for label, our_key, candidates in rows():
        mine, one = find(our, our_key), find(single, our_key)
        # The fastest peer present for the row.
        found = [(peer[k], name) for name, k in candidates if k in peer]
        best_ms, best_name = min(found) if found else (None, candidates[0][0])
        one_cells = f" {cell(one):>11} {ratio(one, best_ms):>6}" if one is not None else ""
        print(f"{label:<40} {cell(mine):>9} {best_name:>13} {cell(best_ms):>9}"
              f" {ratio(mine, best_ms):>6}{one_cells}")
    print("ratio = ours / peer (below 1: ours faster); wall clock, the median of three runs "
          "(one at n = 20000);")
    print("ours with all cores (ZELK_THREADS), and for the distances and the eigenanalysis also on "
          "one core, as the peers run.")


if __name__ == "__main__":
    main()
