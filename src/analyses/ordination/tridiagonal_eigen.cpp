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

// y[i] = y[i] + s * x[i] for i in [from, to) of every row r in [first, last) of
// `rows` (rows `stride` apart), with s = -(t * scale[r]): Q = Q - (t v) u'.
ZK_VECTOR_CLONES void subtractOuter(double* rows, std::size_t stride, int first, int last,
                                    const double* __restrict u, const double* __restrict scale,
                                    double t, int m) {
  for (int r = first; r < last; ++r) {
    double* __restrict y = rows + static_cast<std::size_t>(r) * stride;
    const double s = -(t * scale[r]);
    for (int i = 0; i < m; ++i) y[i] = y[i] + s * u[i];
  }
}

// Rows [first, last) of B (rows `stride` apart, m columns): B = B - v w' - w v'.
ZK_VECTOR_CLONES void subtractRankTwo(double* b, std::size_t stride, int first, int last,
                                      const double* __restrict v, const double* __restrict w,
                                      int m) {
  for (int i = first; i < last; ++i) {
    double* __restrict row = b + static_cast<std::size_t>(i) * stride;
    const double vi = v[i], wi = w[i];
    for (int j = 0; j < m; ++j) row[j] = row[j] - (vi * w[j] + wi * v[j]);
  }
}

// Exactly symmetric (the mean of the two triangles) and scaled by 2^shift,
// the power of two that brings the largest magnitude into [0.5, 1); returns
// shift (0 for the zero matrix).
int symmetrizeAndScale(double* a, int n) {
  const std::size_t N = static_cast<std::size_t>(n);
  double largest = 0;
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      const double mean = 0.5 * a[i * N + j] + 0.5 * a[j * N + i];
      a[i * N + j] = a[j * N + i] = mean;
      largest = std::max(largest, std::fabs(mean));
    }
  if (largest == 0) return 0;
  int exponent = 0;
  (void)std::frexp(largest, &exponent);  // largest = f * 2^exponent, f in [0.5, 1)
  const int shift = -exponent;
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

// Step 2: T in d (diagonal) and e (e[k] = T(k, k + 1)); the reflections'
// vectors are left in the rows of `a` (row k, columns k + 2 .. n - 1: v
// without its leading 1) with their tau. Each step passes over its trailing
// block once: row 0 of the block is updated first, which gives the next
// reflection, and every later row, once updated, adds its share to the next
// step's product p = B v (the same sums in the same order as a pass of
// their own).
void reduceToTridiagonal(double* a, int n, std::vector<double>& d, std::vector<double>& e,
                         std::vector<double>& tau, const TridiagonalProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> v(N), p(N), w(N), nextV(N), nextP(N);
  Reflection next;
  bool prepared = false;  // the reflection of step k and its p are in nextV, nextP
  for (int k = 0; k + 2 < n; ++k) {
    if (progress) progress(1, k + 1);
    const int m = n - k - 1;  // order of the trailing block B
    double* x = a + static_cast<std::size_t>(k) * N + static_cast<std::size_t>(k) + 1;
    double* b = a + static_cast<std::size_t>(k + 1) * N + static_cast<std::size_t>(k) + 1;
    d[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k) * (N + 1)];
    Reflection r;
    if (prepared) {
      r = next;
      std::swap(v, nextV);
      std::swap(p, nextP);
    } else {
      r = makeReflection(x, m, v);
      if (r.tau != 0) {
        // p = B v, summed over the rows of B in order (B is symmetric).
        std::fill(p.begin(), p.begin() + m, 0.0);
        for (int j = 0; j < m; ++j)
          addScaled(p.data(), b + j * N, v[static_cast<std::size_t>(j)], 0, m);
      }
    }
    prepared = false;
    tau[static_cast<std::size_t>(k)] = r.tau;
    e[static_cast<std::size_t>(k)] = r.beta;
    if (r.tau == 0) continue;  // H_k = I: B stays as it is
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
    subtractRankTwo(b, N, 0, 1, v.data(), w.data(), m);
    if (k + 3 < n) {
      next = makeReflection(b + 1, m - 1, nextV);
      prepared = true;
    }
    if (prepared && next.tau != 0) {
      std::fill(nextP.begin(), nextP.begin() + (m - 1), 0.0);
      for (int i = 1; i < m; ++i) {
        subtractRankTwo(b, N, i, i + 1, v.data(), w.data(), m);
        addScaled(nextP.data(), b + static_cast<std::size_t>(i) * N + 1,
                  nextV[static_cast<std::size_t>(i - 1)], 0, m - 1);
      }
    } else {
      subtractRankTwo(b, N, 1, m, v.data(), w.data(), m);
    }
    // Keep v for Q in row k.
    for (int j = 1; j < m; ++j) x[j] = v[static_cast<std::size_t>(j)];
  }
  if (n >= 2) {
    d[N - 2] = a[(N - 2) * (N + 1)];
    e[N - 2] = a[(N - 2) * N + N - 1];
  }
  d[N - 1] = a[(N - 1) * (N + 1)];
  e[N - 1] = 0;
}

// Step 3: Q transposed into `vt`, from the reflections left in `a` by
// reduceToTridiagonal: Q = H_0 (H_1 (... H_{n-3})), each H_k applied from
// the left to rows and columns k + 1 .. n - 1 of Q (the rest of Q is still
// the identity there); `q` is the work space for Q.
void formEigenvectorBasis(const double* a, int n, const std::vector<double>& tau, double* vt,
                          std::vector<double>& q, const TridiagonalProgress& progress) {
  const std::size_t N = static_cast<std::size_t>(n);
  q.assign(N * N, 0.0);
  for (std::size_t i = 0; i < N; ++i) q[i * N + i] = 1.0;
  std::vector<double> v(N), u(N);
  for (int k = n - 3; k >= 0; --k) {
    if (progress) progress(2, k + 1);
    const double t = tau[static_cast<std::size_t>(k)];
    if (t == 0) continue;
    const int m = n - k - 1;
    const double* stored = a + static_cast<std::size_t>(k) * N + static_cast<std::size_t>(k) + 1;
    v[0] = 1.0;
    for (int j = 1; j < m; ++j) v[static_cast<std::size_t>(j)] = stored[j];
    double* block =
        q.data() + static_cast<std::size_t>(k + 1) * N + static_cast<std::size_t>(k) + 1;
    // u = v' Q (summed over the rows in order), then Q = Q - (tau v) u'.
    std::fill(u.begin(), u.begin() + m, 0.0);
    for (int r = 0; r < m; ++r)
      addScaled(u.data(), block + r * N, v[static_cast<std::size_t>(r)], 0, m);
    subtractOuter(block, N, 0, m, u.data(), v.data(), t, m);
  }
  for (std::size_t r = 0; r < N; ++r)
    for (std::size_t c = 0; c < N; ++c) vt[c * N + r] = q[r * N + c];
}

// Step 4: the eigenvalues into d, the rotations applied to the rows of vt.
TridiagonalOutcome qlIterations(std::vector<double>& d, std::vector<double>& e, double* vt, int n,
                                const TridiagonalProgress& progress) {
  TridiagonalOutcome outcome;
  std::vector<PendingRotation> pending;
  pending.reserve(kPendingRotations + static_cast<std::size_t>(n));
  const auto flush = [&] {
    applyToEigenvectors(vt, static_cast<std::size_t>(n), n, pending.data(), pending.size());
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

}  // namespace

TridiagonalOutcome tridiagonalEigen(double* a, double* vt, int n, std::vector<double>& values,
                                    const TridiagonalProgress& progress) {
  values.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  if (n <= 0) return {};
  const std::size_t N = static_cast<std::size_t>(n);
  const int shift = symmetrizeAndScale(a, n);
  std::vector<double> d(N), e(N), tau(N, 0.0), q;
  reduceToTridiagonal(a, n, d, e, tau, progress);
  formEigenvectorBasis(a, n, tau, vt, q, progress);
  q = std::vector<double>();
  const TridiagonalOutcome outcome = qlIterations(d, e, vt, n, progress);
  for (std::size_t i = 0; i < N; ++i) values[i] = std::ldexp(d[i], -shift);
  return outcome;
}

}  // namespace zk
