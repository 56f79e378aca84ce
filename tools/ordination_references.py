#!/usr/bin/env python3
"""Writes the input files and reference results of the ordination reference test.

Usage: ordination_references.py [OUTPUT_DIRECTORY]
       (default: tests/ordination/data/reference beside this tool)

Needs python3 with numpy. It is run by hand when a case is added or changed;
its output is kept in the repository and the tests read only that output.

Inputs are small tables made from fixed seeds, in the program's own formats:
raw data files (.ZKS, labelled) for principal components and correspondence
analysis, lower-half-with-diagonal matrix files (.ZKD) for principal
coordinates. Every number is written with 10 significant digits and the
results are computed from the values as written (parsed back from the text).

One principal coordinates case has 100 objects, the order from which the
program solves a matrix held in memory by Householder reduction and QL
iterations instead of Jacobi rotations. Its similarity matrix is built from
a chosen spectrum, S = Q diag(values) Q' with Q orthonormal and orthogonal to
the vector of ones (so the double centring leaves S as it is, apart from
rounding, and the ones vector is its one structural zero): seven large
eigenvalues, well apart, then 70 small positive and 22 negative ones. To keep
its files small its centred matrix is not stored and Minimum Eigenvalue is
set to a number that keeps only the seven large axes.

The results follow the program's formulas, with the eigenpairs of the matrix
handed to the eigenanalysis taken from LAPACK (numpy.linalg.eigh):
  principal components  variable i of M over N objects: mean (0 when not
                        centred), divisor d = the spread about the mean when
                        standardised, else sqrt(N - 1); A = (x - mean) / d,
                        C = A A'; loadings = unit eigenvectors; scores = A' V.
  principal coordinates distances turned into -d^2/2 (similarities as they
                        are), double-centred; coordinates = V sqrt(|value|).
  correspondence        v = (x - R C / G) / sqrt(R C), C = v v'; species and
                        site scores of the four weightings, canonical
                        correlations sqrt(value) while the value is positive.
An eigenvalue of magnitude at most n * eps * (sum of the magnitudes) is 0, and an
axis of eigenvalue 0 has zero scores and coordinates; the loadings of such an
axis are not unique and are left out ("-"). The tables show the axes that
the case's Minimum Eigenvalue keeps: those whose eigenvalue is not below it,
and at least two. It is "All" (-99997, which keeps every axis) unless the
case sets a number (option min-eigenvalue). Percents are of the sum of the
magnitudes of all eigenvalues, and the negative sum is of all of them, kept
or not.

Every case is checked before it is written: the zero eigenvalues must be
exactly the ones the structure of the data forces, and the axes compared
must have eigenvalues apart by more than MIN_GAP of the largest magnitude.
The axes compared are the axes kept: each must stand apart from the one
before and the one after it, the first axis left out included, since that
fixes its direction; the eigenvalues beyond do not need to be apart, as only
their sums are compared (a hundred eigenvalues cannot all be MIN_GAP of the
largest apart unless most of them are large too).

Reference file (one per case, <case>.ref), line by line:
  # comment
  analysis pca | pco | ca
  input <file name in the same directory>
  option <name> <value>            center/standardize yes|no, weighting 1..4,
                                   min-eigenvalue <number> (Minimum
                                   Eigenvalue set to that number)
  table <kind> <rows> <cols> <sign>
  title <text>
  <row label> <value> ...          rows lines, values with 17 digits, "-" when
                                   not compared
kinds: matrix (the matrix handed to the eigenanalysis, labelled by the row
labels), eigenvalues (eigenvalue, percent, cumulative percent per axis),
axes (one column per axis), correlations (canonical correlations), negative
(sum of the negative eigenvalues and its percent of the positive sum).
sign: none; negate (an axis may be reversed: every value of it negated);
complement (reversed on a 0-100 scale: x becomes 100 - x).
"""
import os
import sys

import numpy as np

EPS = np.finfo(float).eps
MIN_GAP = 1e-2


# ---------------------------------------------------------------- numbers ---

def text10(x):
    """A value as written in an input file."""
    t = "%.10g" % x
    return "0" if t == "-0" else t


def text17(x):
    if np.isnan(x):
        return "-"
    t = "%.17g" % x
    return "0" if t == "-0" else t


def as_written(a):
    """The values as the program reads them back from the file."""
    return np.vectorize(lambda x: float(text10(x)))(a)


# ------------------------------------------------------------ input files ---

def write_raw(path, title, col_labels, row_labels, x):
    rows, cols = x.shape
    with open(path, "w", newline="\n") as f:
        f.write("*L %d %d %s\n" % (rows, cols, title))
        f.write(" ".join(col_labels) + "\n")
        for i in range(rows):
            f.write(" ".join([row_labels[i]] + [text10(v) for v in x[i]]) + "\n")


def write_matrix(path, title, kind, labels, d):
    """Lower half with diagonal, as the distance analysis writes it."""
    n = len(labels)
    with open(path, "w", newline="\n") as f:
        f.write("*L %d %s %s\n" % (n, kind, title))
        for k in range(0, n, 8):
            f.write("".join(lab + " " for lab in labels[k:k + 8]) + "\n")
        for i in range(n):
            f.write("".join(text10(d[i, j]) + " " for j in range(i + 1)) + "\n")


# ---------------------------------------------------------- eigenanalysis ---

# Minimum Eigenvalue "All" is the minimum -99997: the axes kept are those
# whose eigenvalue is not below the minimum, and at least two.
ALL_AXES = -99997.0


def axes_kept(values, minimum):
    return max(2, int(np.sum(values >= minimum)))


def eigen(c, structural_zeros, minimum=ALL_AXES):
    """Eigenvalues in descending order and their unit eigenvectors, with the
    negligible values set to 0. `structural_zeros` is how many zero
    eigenvalues the data force; the case must have exactly these, and the
    eigenvalues of the axes that Minimum Eigenvalue `minimum` keeps must
    stand well apart from their neighbours."""
    n = c.shape[0]
    values, vectors = np.linalg.eigh(c)
    order = np.argsort(values, kind="stable")[::-1]
    values, vectors = values[order].copy(), vectors[:, order].copy()
    level = n * EPS * np.sum(np.abs(values))
    zero = np.abs(values) <= level
    values[zero] = 0.0
    assert zero.sum() == structural_zeros, (zero.sum(), structural_zeros, values)
    largest = np.max(np.abs(values))
    for k in range(min(axes_kept(values, minimum), n - 1)):
        if zero[k] and zero[k + 1]:
            continue
        gap = (values[k] - values[k + 1]) / largest
        assert gap > MIN_GAP, ("eigenvalues too close", k + 1, gap, values)
    return values, vectors, zero


def eigenvalue_rows(values, minimum):
    """Eigenvalue, percent of the total of magnitudes and cumulative percent
    of the axes kept."""
    total = np.sum(np.abs(values))
    percent = np.abs(values) / total * 100.0
    return np.column_stack([values, percent, np.cumsum(percent)])[:axes_kept(values, minimum)]


# ---------------------------------------------------------------- analyses ---

def principal_components(x, center, standardize):
    m, n = x.shape
    mean = x.mean(axis=1, keepdims=True)
    if standardize:
        d = np.sqrt(np.sum((x - mean) ** 2, axis=1, keepdims=True))
    else:
        d = np.full((m, 1), np.sqrt(n - 1.0))
    a = (x - (mean if center else 0.0)) / d
    c = a @ a.T
    rank = min(m, n - 1 if center else n)
    values, vectors, zero = eigen(c, m - rank)
    loadings = vectors.copy()
    loadings[:, zero] = np.nan
    scores = a.T @ vectors
    scores[:, zero] = 0.0
    return c, values, loadings, scores


def principal_coordinates(d, similarities, minimum=ALL_AXES):
    n = d.shape[0]
    a = d if similarities else -0.5 * d * d
    j = np.eye(n) - np.full((n, n), 1.0 / n)
    b = j @ a @ j
    b = 0.5 * (b + b.T)
    values, vectors, zero = eigen(b, 1, minimum)
    coordinates = vectors * np.sqrt(np.abs(values))
    coordinates[:, zero] = 0.0
    return b, values, coordinates


def to_percent(columns, zero):
    out = np.zeros_like(columns)
    for k in range(columns.shape[1]):
        if zero[k]:
            continue
        col = columns[:, k]
        lo, hi = col.min(), col.max()
        out[:, k] = (col - lo) / (hi - lo) * 100.0
    return out


def correspondence(x, weighting):
    m, n = x.shape
    r = x.sum(axis=1)
    c = x.sum(axis=0)
    g = x.sum()
    rc = np.outer(r, c)
    v = (x - rc / g) / np.sqrt(rc)
    cross = v @ v.T
    values, u, zero = eigen(cross, m - min(m - 1, n - 1))
    if weighting == 1:
        species = u * np.sqrt(g / r)[:, None]
    elif weighting == 2:
        species = to_percent(u / np.sqrt(r)[:, None], zero)
    elif weighting == 3:
        species = u * (g / r)[:, None]
    else:
        species = u.copy()
    species[:, zero] = 0.0
    t = x.T @ species / c[:, None]
    if weighting == 2:
        sites = to_percent(t, zero)
    else:
        root = np.sqrt(np.abs(values))
        sites = t / np.where(zero, 1.0, root)[None, :]
    sites[:, zero] = 0.0
    positive = []
    for value in values:
        if not value > 0:
            break
        positive.append(np.sqrt(value))
    return cross, values, species, sites, np.array(positive)


# ---------------------------------------------------------------- output ---

class Reference:
    def __init__(self, comment, analysis, input_name, options):
        self.lines = ["# " + line for line in comment]
        self.lines += ["analysis " + analysis, "input " + input_name]
        self.lines += ["option %s %s" % kv for kv in options]
        self.minimum = float(dict(options).get("min-eigenvalue", ALL_AXES))
        self.kept = None

    def table(self, kind, sign, title, labels, values):
        values = np.atleast_2d(values)
        if kind == "axes":
            values = values[:, :self.kept]
        rows, cols = values.shape
        assert len(labels) == rows
        self.lines.append("table %s %d %d %s" % (kind, rows, cols, sign))
        self.lines.append("title " + title.rstrip())
        for lab, row in zip(labels, values):
            self.lines.append(" ".join([lab] + [text17(v) for v in row]))

    def eigenvalues(self, values):
        """The eigenvalue table; the tables of axes that follow show the
        axes kept."""
        rows = eigenvalue_rows(values, self.minimum)
        self.kept = len(rows)
        self.table("eigenvalues", "none", "EIGENVALUES",
                   [str(k + 1) for k in range(len(rows))], rows)

    def write(self, path):
        with open(path, "w", newline="\n") as f:
            f.write("\n".join(self.lines) + "\n")


HEADER = "Made by tools/ordination_references.py; eigenpairs from numpy.linalg.eigh."


def labels(stem, count):
    return ["%s%d" % (stem, k + 1) for k in range(count)]


# -------------------------------------------------------------- the data ---

def gradient_table(rng, species, sites, peak):
    """Abundances of species with bell-shaped responses along two gradients."""
    site_pos = np.column_stack([np.linspace(0, 10, sites) + rng.normal(0, 0.6, sites),
                                rng.uniform(0, 6, sites)])
    optimum = np.column_stack([rng.uniform(-1, 11, species), rng.uniform(0, 6, species)])
    width = rng.uniform(2.0, 4.5, species)
    height = peak * rng.uniform(0.3, 1.0, species)
    dist2 = ((site_pos[None, :, :] - optimum[:, None, :]) ** 2).sum(axis=2)
    mean = height[:, None] * np.exp(-dist2 / (2 * width[:, None] ** 2))
    return mean * rng.uniform(0.6, 1.4, mean.shape)


def pca_table(rng, m, n):
    """Variables of spread 1 and means between 0.5 and 1.5, driven by as
    many factors as the table has room for, of strengths falling from 1 to
    0.3."""
    k = min(m, n)
    factors = rng.normal(0, 1, (k, n)) * np.geomspace(1.0, 0.3, k)[:, None]
    weights = rng.normal(0, 1, (m, k))
    x = weights @ factors
    x = x / x.std(axis=1, keepdims=True)
    return x + rng.uniform(0.5, 1.5, (m, 1))


def first_seed(make, check):
    """The first seed from 1 on whose table passes `check`."""
    for seed in range(1, 1000):
        table = make(np.random.default_rng(seed))
        try:
            check(table)
            return table
        except AssertionError:
            continue
    raise AssertionError("no seed gives separated eigenvalues")


PCA_FORMS = [  # (case suffix, center, standardize)
    ("cov", True, False),
    ("cor", True, True),
    ("ucov", False, False),
    ("ucor", False, True),
]


def minimum_below(values):
    """A Minimum Eigenvalue that keeps every positive eigenvalue and no zero:
    half the smallest positive one, to 3 significant digits."""
    return "%.3g" % (np.min(values[values > 0]) / 2)


def pca_cases(out):
    tables = [  # (file stem, variables, objects, scale)
        ("PCA_7X12_SMALL", 7, 12, 1e-3),
        ("PCA_7X12_LARGE", 7, 12, 1e4),
        ("PCA_9X6_SMALL", 9, 6, 1e-3),
        ("PCA_9X6_LARGE", 9, 6, 1e4),
        # More variables than objects, most axes zero.
        ("PCA_24X5", 24, 5, 1e2),
        # A hundred variables or more at few objects: the small side. Their
        # cross-product table is left out, and a minimum eigenvalue keeps
        # the axes that are not 0, to keep the files small.
        ("PCA_120X6", 120, 6, 1.0),
    ]
    for stem, m, n, scale in tables:
        def make(rng):
            return as_written(pca_table(rng, m, n) * scale)

        def check(x):
            for _, center, standardize in PCA_FORMS:
                principal_components(x, center, standardize)

        x = first_seed(make, check)
        var_labels, obj_labels = labels("VAR", m), labels("OBJ", n)
        write_raw(os.path.join(out, stem + ".ZKS"), "%d variables at %d objects, spread %g"
                  % (m, n, scale), obj_labels, var_labels, x)
        for suffix, center, standardize in PCA_FORMS:
            c, values, loadings, scores = principal_components(x, center, standardize)
            options = [("center", "yes" if center else "no"),
                       ("standardize", "yes" if standardize else "no")]
            wide = m >= 100
            if wide:
                options.append(("min-eigenvalue", minimum_below(values)))
            ref = Reference([HEADER, "Principal components of %s.ZKS, %s, %s." % (
                stem, "centred" if center else "uncentred",
                "standardised" if standardize else "not standardised")],
                "pca", stem + ".ZKS", options)
            title = ("CENTERED " if center else "UNCENTERED ") + \
                ("CORRELATION " if standardize else "COVARIANCE ") + "MATRIX"
            if not wide:
                ref.table("matrix", "none", title, var_labels, c)
            ref.eigenvalues(values)
            ref.table("axes", "negate", "EIGENVECTORS (COMPONENT LOADINGS)", var_labels, loadings)
            ref.table("axes", "negate", "PRINCIPAL COMPONENT SCORES", obj_labels, scores)
            ref.write(os.path.join(out, "%s_%s.ref" % (stem.lower(), suffix)))


def pco_cases(out):
    def city_block(rng, n, scale):
        points = rng.uniform(0, 1, (n, 3)) * scale
        return as_written(np.abs(points[:, None, :] - points[None, :, :]).sum(axis=2))

    def similarities(rng, n, scale):
        # A Euclidean similarity: the Gram matrix of centred points with
        # chosen spreads, plus row and column effects that the centring takes
        # away again.
        y = rng.normal(0, 1, (n, n - 1))
        y -= y.mean(axis=0)
        q = np.linalg.svd(y, full_matrices=False)[0]
        spread = np.geomspace(1.0, 0.08, n - 1)
        y = q * np.sqrt(spread)
        effect = rng.uniform(0.2, 0.6, n)
        s = y @ y.T + effect[:, None] + effect[None, :]
        return as_written(0.5 * (s + s.T) * scale)

    def spectrum(rng, n, scale):
        # S = Q diag(values) Q', the columns of Q orthonormal and orthogonal
        # to the ones vector: seven large eigenvalues, well apart, then 70
        # small positive and 22 negative ones, all distinct.
        y = rng.normal(0, 1, (n, n - 1))
        y -= y.mean(axis=0)
        q = np.linalg.qr(y)[0]
        values = np.concatenate([
            [1.0, 0.74, 0.53, 0.37, 0.26, 0.18, 0.12],
            np.geomspace(0.04, 0.001, 70),
            -np.geomspace(0.001, 0.025, 22)])
        assert len(values) == n - 1
        s = (q * values) @ q.T
        return as_written(0.5 * (s + s.T) * scale)

    cases = [  # (file stem, kind, objects, maker, scale, minimum eigenvalue)
        ("PCO_CITY10_SMALL", "DIS", 10, city_block, 2e-3, None),
        ("PCO_CITY10_LARGE", "DIS", 10, city_block, 2e4, None),
        ("PCO_SIM8_SMALL", "SIM", 8, similarities, 2e-6, None),
        ("PCO_SIM8_LARGE", "SIM", 8, similarities, 2e8, None),
        # The seven large axes only (0.12 and 0.04 of 1E8 lie either side of
        # the minimum), and no centred matrix of 100 x 100.
        ("PCO_SIM100", "SIM", 100, spectrum, 1e8, "8000000"),
    ]
    for stem, kind, n, maker, scale, minimum in cases:
        sim = kind == "SIM"
        options = [] if minimum is None else [("min-eigenvalue", minimum)]
        least = ALL_AXES if minimum is None else float(minimum)
        d = first_seed(lambda rng: maker(rng, n, scale),
                       lambda d: principal_coordinates(d, sim, least))
        objects = labels("OBJ", n)
        what = "similarities" if sim else "city-block distances"
        write_matrix(os.path.join(out, stem + ".ZKD"), "%d objects, %s" % (n, what), kind,
                     objects, d)
        b, values, coordinates = principal_coordinates(d, sim, least)
        ref = Reference([HEADER, "Principal coordinates of %s.ZKD (%s)." % (stem, what)],
                        "pco", stem + ".ZKD", options)
        if minimum is None:
            ref.table("matrix", "none", "CENTERED SIMILARITY MATRIX", objects, b)
        ref.eigenvalues(values)
        negative, positive = values[values < 0].sum(), values[values > 0].sum()
        if negative < 0:
            ref.table("negative", "none", "NEGATIVE EIGENVALUES SUM TO", ["sum"],
                      [[negative, -negative / positive * 100.0]])
        ref.table("axes", "negate", "EIGENVECTORS (PRINCIPAL COORDINATES)", objects, coordinates)
        ref.write(os.path.join(out, stem.lower() + ".ref"))


def ca_cases(out):
    tables = [  # (file stem, species, sites, make)
        # Densities near 1e-3 with 4 significant digits; more sites than species.
        ("CA_8X12_SMALL", 8, 12,
         lambda rng: as_written(np.vectorize(lambda v: float("%.4g" % v))(
             gradient_table(rng, 8, 12, 5e-3)))),
        # Counts in the millions; more species than sites, so zero eigenvalues.
        ("CA_12X7_LARGE", 12, 7,
         lambda rng: np.round(gradient_table(rng, 12, 7, 4e7))),
        # A hundred species or more at few sites: the small side (no
        # similarity table; a minimum eigenvalue keeps the axes not 0).
        ("CA_110X8", 110, 8, lambda rng: np.round(gradient_table(rng, 110, 8, 1e3))),
    ]
    weightings = ["none", "percentage", "rare", "common"]
    for stem, m, s, make in tables:
        def check(x):
            assert (x.sum(axis=0) > 0).all() and (x.sum(axis=1) > 0).all()
            correspondence(x, 1)

        x = first_seed(make, check)
        species_labels, site_labels = labels("SP", m), labels("SITE", s)
        write_raw(os.path.join(out, stem + ".ZKS"), "%d species at %d sites" % (m, s),
                  site_labels, species_labels, x)
        for weighting in range(1, 5):
            cross, values, species, sites, canonical = correspondence(x, weighting)
            options = [("weighting", str(weighting))]
            wide = m >= 100
            if wide:
                options.append(("min-eigenvalue", minimum_below(values)))
            ref = Reference([HEADER, "Correspondence analysis of %s.ZKS, weighting %d (%s)."
                             % (stem, weighting, weightings[weighting - 1])],
                            "ca", stem + ".ZKS", options)
            sign = "complement" if weighting == 2 else "negate"
            if not wide:
                ref.table("matrix", "none", "SIMILARITY MATRIX", species_labels, cross)
            ref.eigenvalues(values)
            ref.table("axes", sign, "SPECIES SCORES", species_labels, species)
            ref.table("axes", sign, "SITE SCORES", site_labels, sites)
            if weighting == 1:
                ref.table("correlations", "none",
                          "CANONICAL CORRELATIONS BETWEEN SPECIES & SITE SCORES",
                          [str(k + 1) for k in range(len(canonical))], canonical[:, None])
            ref.write(os.path.join(out, "%s_w%d.ref" % (stem.lower(), weighting)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "tests", "ordination", "data", "reference")
    os.makedirs(out, exist_ok=True)
    pca_cases(out)
    pco_cases(out)
    ca_cases(out)


if __name__ == "__main__":
    main()
