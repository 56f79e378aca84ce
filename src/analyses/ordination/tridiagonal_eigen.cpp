#include "analyses/ordination/tridiagonal_eigen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "analyses/ordination/eigen_rotations.h"

namespace zk {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Rotations listed before the eigenvectors are brought up to date.
constexpr std::size_t kPendingRotations = 16384;

// sqrt(a^2 + b^2) without overflow or harmful underflow, with the correctly
// rounded square root only (so the same bits everywhere).
double pythag(double a, double b) {
  const double absA = std::fabs(a), absB = std::fabs(b);
  if (absA > absB) {
    const double r = absB / absA;
    return absA * std::sqrt(1.0 + r * r);
  }
  if (absB == 0) return 0.0;
  const double r = absA / absB;
  return absB * std::sqrt(1.0 + r * r);
}

// y[i] = y[i] + s * x[i] for i in [from, to).
ZK_VECTOR_CLONES void addScaled(double* __restrict y, const double* __restrict x, double s,
                                int from, int to) {
  for (int i = from; i < to; ++i) y[i] = y[i] + s * x[i];
}

// y[i] = y[i] + s * u[i] for i in [0, m): one row of Q = Q - (t v) u', with
// s = -(t * v[r]).
ZK_VECTOR_CLONES void subtractOuter(double* __restrict y, const double* __restrict u, double s,
                                    int m) {
  for (int i = 0; i < m; ++i) y[i] = y[i] + s * u[i];
}

// Row i of B (m columns): B(i, j) = B(i, j) - (v[i] w[j] + w[i] v[j]).
ZK_VECTOR_CLONES void subtractRankTwo(double* __restrict row, int i, const double* __restrict v,
                                      const double* __restrict w, int m) {
  const double vi = v[i], wi = w[i];
  for (int j = 0; j < m; ++j) row[j] = row[j] - (vi * w[j] + wi * v[j]);
}

// Exactly symmetric (the mean of the two triangles) and scaled by
// 2^scaleShift(largest magnitude); returns the shift.
int symmetrizeAndScale(double* a, int n) {
  const std::size_t N = static_cast<std::size_t>(n);
  double largest = 0;
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      const double mean = symmetricMean(a[i * N + j], a[j * N + i]);
      a[i * N + j] = a[j * N + i] = mean;
      largest = std::max(largest, std::fabs(mean));
    }
  const int shift = scaleShift(largest);
  if (shift != 0)
    for (std::size_t i = 0; i < N * N; ++i) a[i] = std::ldexp(a[i], shift);
  return shift;
}

// The reflection of column k: from x = its elements below the diagonal (m of
// them), v (v[0] = 1) and tau, with beta = -sign(x[0]) |x| the element it
// leaves in the tridiagonal matrix. tau = 0 (no reflection, beta = x[0])
// when x[1..] is all 0.
struct Reflection {
  double tau = 0;
  double beta = 0;
};
Reflection makeReflection(const double* x, int m, std::vector<double>& v) {
  const double alpha = x[0];
  double tail = 0;
  for (int j = 1; j < m; ++j) tail = tail + x[j] * x[j];
  if (tail == 0) return {0.0, alpha};
  const double norm = std::sqrt(alpha * alpha + tail);
  const double beta = alpha >= 0 ? -norm : norm;
  const double scale = 1.0 / (alpha - beta);
  v[0] = 1.0;
  for (int j = 1; j < m; ++j) v[static_cast<std::size_t>(j)] = x[j] * scale;
  return {(beta - alpha) / beta, beta};
}

// Rows of a matrix in plain memory.
class MemoryRows final : public TridiagonalRows {
 public:
  MemoryRows(double* m, int n) : m_(m), N_(static_cast<std::size_t>(n)) {}
  void beginPass(int /*firstColumn*/, bool /*write*/) override {}
  double* row(int r) override { return m_ + static_cast<std::size_t>(r) * N_; }
  void endPass() override {}

 private:
  double* m_;
  std::size_t N_;
};

}  // namespace

void reduceToTridiagonal(TridiagonalRows& a, int n, std::vector<double>& d, std::vector<double>& e,
                         std::vector<double>& tau, const TridiagonalProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  d.assign(N, 0.0);
  e.assign(N, 0.0);
  tau.assign(N, 0.0);
  std::vector<double> v(N), p(N), w(N), nextV(N), nextP(N);
  Reflection next;
  bool prepared = false;  // the reflection of step k and its p are in nextV, nextP
  for (int k = 0; k + 2 < n; ++k) {
    if (progress) progress(1, k + 1);
    const int m = n - k - 1;  // order of the trailing block B
    a.beginPass(k, true);
    double* rowK = a.row(k);
    double* x = rowK + k + 1;
    d[static_cast<std::size_t>(k)] = rowK[k];
    // Row i of B: columns k + 1 .. n - 1 of row k + 1 + i.
    const auto blockRow = [&a, k](int i) { return a.row(k + 1 + i) + k + 1; };
    Reflection r;
    if (prepared) {
      r = next;
      std::swap(v, nextV);
      std::swap(p, nextP);
    } else {
      r = makeReflection(x, m, v);
    }
    tau[static_cast<std::size_t>(k)] = r.tau;
    e[static_cast<std::size_t>(k)] = r.beta;
    if (r.tau == 0) {
      // H_k = I: B stays as it is.
      prepared = false;
      a.endPass();
      continue;
    }
    // Keep v for Q in row k.
    for (int j = 1; j < m; ++j) x[j] = v[static_cast<std::size_t>(j)];
    if (!prepared) {
      // p = B v, summed over the rows of B in order (B is symmetric); a pass
      // of its own, the rows then come again from the first.
      std::fill(p.begin(), p.begin() + m, 0.0);
      for (int j = 0; j < m; ++j)
        addScaled(p.data(), blockRow(j), v[static_cast<std::size_t>(j)], 0, m);
      a.endPass();
      a.beginPass(k, true);
      (void)a.row(k);
    }
    prepared = false;
    const double t = r.tau;
    double pv = 0;
    for (int i = 0; i < m; ++i) {
      p[static_cast<std::size_t>(i)] = t * p[static_cast<std::size_t>(i)];
      pv = pv + p[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
    }
    const double half = -0.5 * t * pv;
    for (int i = 0; i < m; ++i)
      w[static_cast<std::size_t>(i)] =
          p[static_cast<std::size_t>(i)] + half * v[static_cast<std::size_t>(i)];
    // B = B - v w' - w v': row 0 first, then the next reflection from it.
    subtractRankTwo(blockRow(0), 0, v.data(), w.data(), m);
    if (k + 3 < n) {
      next = makeReflection(blockRow(0) + 1, m - 1, nextV);
      prepared = true;
    }
    const bool accumulate = prepared && next.tau != 0;
    if (accumulate) std::fill(nextP.begin(), nextP.begin() + (m - 1), 0.0);
    for (int i = 1; i < m; ++i) {
      double* row = blockRow(i);
      subtractRankTwo(row, i, v.data(), w.data(), m);
      if (accumulate)
        addScaled(nextP.data(), row + 1, nextV[static_cast<std::size_t>(i - 1)], 0, m - 1);
    }
    a.endPass();
  }
  const int first = n >= 2 ? n - 2 : 0;
  a.beginPass(first, false);
  if (n >= 2) {
    d[N - 2] = a.row(n - 2)[n - 2];
    e[N - 2] = a.row(n - 2)[n - 1];
  }
  d[N - 1] = a.row(n - 1)[n - 1];
  e[N - 1] = 0;
  a.endPass();
}

void formBasis(TridiagonalRows& a, TridiagonalRows& q, int n, const std::vector<double>& tau,
               const TridiagonalProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> v(N), u(N);
  for (int k = n - 3; k >= 0; --k) {
    if (progress) progress(2, k + 1);
    const double t = tau[static_cast<std::size_t>(k)];
    if (t == 0) continue;
    const int m = n - k - 1;
    a.beginPass(k + 1, false);
    const double* stored = a.row(k) + k + 1;
    v[0] = 1.0;
    for (int j = 1; j < m; ++j) v[static_cast<std::size_t>(j)] = stored[j];
    a.endPass();
    // u = v' Q (summed over the rows in order), then Q = Q - (tau v) u', on
    // rows and columns k + 1 .. n - 1 of Q.
    std::fill(u.begin(), u.begin() + m, 0.0);
    q.beginPass(k + 1, false);
    for (int r = 0; r < m; ++r)
      addScaled(u.data(), q.row(k + 1 + r) + k + 1, v[static_cast<std::size_t>(r)], 0, m);
    q.endPass();
    q.beginPass(k + 1, true);
    for (int r = 0; r < m; ++r)
      subtractOuter(q.row(k + 1 + r) + k + 1, u.data(), -(t * v[static_cast<std::size_t>(r)]), m);
    q.endPass();
  }
}

TridiagonalOutcome qlIterations(std::vector<double>& d, std::vector<double>& e, int n,
                                const RotationSink& apply, const TridiagonalProgress& progress) {
  TridiagonalOutcome outcome;
  std::vector<PendingRotation> pending;
  pending.reserve(kPendingRotations + static_cast<std::size_t>(n));
  const auto flush = [&] {
    apply(pending.data(), pending.size());
    pending.clear();
  };
  for (int l = 0; l < n; ++l) {
    if (progress) progress(3, l + 1);
    int iterations = 0;
    for (;;) {
      int m = l;
      for (; m + 1 < n; ++m) {
        const double dd = std::fabs(d[static_cast<std::size_t>(m)]) +
                          std::fabs(d[static_cast<std::size_t>(m) + 1]);
        const double off = std::fabs(e[static_cast<std::size_t>(m)]);
        if (off <= kEps * dd || off < std::numeric_limits<double>::min()) break;
      }
      if (m == l) break;
      if (iterations == kMaxQlIterations) {
        outcome.converged = false;
        flush();
        return outcome;
      }
      ++iterations;
      ++outcome.iterations;
      const std::size_t L = static_cast<std::size_t>(l);
      double g = (d[L + 1] - d[L]) / (2.0 * e[L]);
      double r = pythag(g, 1.0);
      g = d[static_cast<std::size_t>(m)] - d[L] + e[L] / (g + (g >= 0 ? r : -r));
      double s = 1.0, c = 1.0, p = 0.0;
      int i = m - 1;
      for (; i >= l; --i) {
        const std::size_t I = static_cast<std::size_t>(i);
        const double f = s * e[I];
        const double b = c * e[I];
        r = pythag(f, g);
        e[I + 1] = r;
        if (r == 0) {
          // Underflow: the rotation is skipped and the iteration begins again.
          d[I + 1] = d[I + 1] - p;
          e[static_cast<std::size_t>(m)] = 0;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[I + 1] - p;
        r = (d[I] - g) * s + 2.0 * c * b;
        p = s * r;
        d[I + 1] = g + p;
        g = c * r - b;
        pending.push_back({i, i + 1, c, s, n});
      }
      if (r == 0 && i >= l) continue;
      d[L] = d[L] - p;
      e[L] = g;
      e[static_cast<std::size_t>(m)] = 0;
      if (pending.size() >= kPendingRotations) flush();
    }
  }
  flush();
  return outcome;
}

TridiagonalOutcome tridiagonalEigen(double* a, double* vt, int n, std::vector<double>& values,
                                    const TridiagonalProgress& progress) {
  values.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  if (n <= 0) return {};
  const std::size_t N = static_cast<std::size_t>(n);
  const int shift = symmetrizeAndScale(a, n);
  std::vector<double> d, e, tau;
  MemoryRows rowsOfA(a, n);
  reduceToTridiagonal(rowsOfA, n, d, e, tau, progress);
  // Q formed in vt's room, then turned over in place into Q transposed.
  std::fill(vt, vt + N * N, 0.0);
  for (std::size_t i = 0; i < N; ++i) vt[i * N + i] = 1.0;
  MemoryRows rowsOfQ(vt, n);
  formBasis(rowsOfA, rowsOfQ, n, tau, progress);
  for (std::size_t r = 0; r < N; ++r)
    for (std::size_t c = r + 1; c < N; ++c) std::swap(vt[r * N + c], vt[c * N + r]);
  const TridiagonalOutcome outcome = qlIterations(
      d, e, n,
      [vt, n](const PendingRotation* rotations, std::size_t count) {
        applyToEigenvectors(vt, static_cast<std::size_t>(n), n, rotations, count);
      },
      progress);
  for (std::size_t i = 0; i < N; ++i) values[i] = unscaleEigenvalue(d[i], shift);
  return outcome;
}

double unscaleEigenvalue(double value, int shift) { return std::ldexp(value, -shift); }

double symmetricMean(double x, double y) { return 0.5 * x + 0.5 * y; }

int scaleShift(double largest) {
  if (largest == 0 || !std::isfinite(largest)) return 0;
  int exponent = 0;
  (void)std::frexp(largest, &exponent);  // largest = f * 2^exponent, f in [0.5, 1)
  return -exponent;
}

}  // namespace zk
