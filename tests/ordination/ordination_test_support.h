// Shared pieces of the ordination tests: square paged arrays in memory or
// with a work file, seeded random symmetric matrices, and a slow plain
// reference for eigenvalues (Householder reduction to tridiagonal form and
// Sturm-sequence bisection in long double), independent of the Jacobi code.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store/big_array.h"

namespace zk::testing {

// Seed of the random inputs: ZK_TEST_SEED when set, else a fixed default.
// Printed once so that a failing run can be repeated.
inline uint64_t testSeed() {
  static const uint64_t seed = [] {
    const char* text = std::getenv("ZK_TEST_SEED");
    const uint64_t s = text && *text ? std::strtoull(text, nullptr, 10) : 20240611u;
    std::printf("ordination tests: seed %llu (set ZK_TEST_SEED to repeat)\n",
                static_cast<unsigned long long>(s));
    return s;
  }();
  return seed;
}

// A plain n x n matrix, row after row, indexed from 1 like the arrays.
struct Dense {
  int n = 0;
  std::vector<double> v;
  explicit Dense(int size = 0) : n(size), v(static_cast<size_t>(size) * size, 0.0) {}
  double& operator()(int r, int c) { return v[static_cast<size_t>(r - 1) * n + (c - 1)]; }
  double operator()(int r, int c) const { return v[static_cast<size_t>(r - 1) * n + (c - 1)]; }
};

inline Dense diagonal(std::initializer_list<double> d) {
  Dense m(static_cast<int>(d.size()));
  int i = 1;
  for (double x : d) {
    m(i, i) = x;
    ++i;
  }
  return m;
}

// Symmetric with entries uniform in [-scale, scale].
inline Dense randomSymmetric(int n, double scale, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Dense m(n);
  for (int r = 1; r <= n; ++r)
    for (int c = r; c <= n; ++c) m(r, c) = m(c, r) = u(rng) * scale;
  return m;
}

// Q diag(values) Q^T with Q a random orthogonal matrix (Gram-Schmidt).
inline Dense withEigenvalues(const std::vector<double>& values, std::mt19937_64& rng) {
  const int n = static_cast<int>(values.size());
  std::normal_distribution<double> z;
  std::vector<std::vector<double>> q;
  while (static_cast<int>(q.size()) < n) {
    std::vector<double> x(static_cast<size_t>(n));
    for (double& e : x) e = z(rng);
    for (const auto& b : q) {
      double d = 0;
      for (int i = 0; i < n; ++i) d += x[i] * b[i];
      for (int i = 0; i < n; ++i) x[i] -= d * b[i];
    }
    double norm = 0;
    for (double e : x) norm += e * e;
    norm = std::sqrt(norm);
    if (norm < 1e-6) continue;
    for (double& e : x) e /= norm;
    q.push_back(x);
  }
  Dense m(n);
  for (int r = 1; r <= n; ++r)
    for (int c = r; c <= n; ++c) {
      long double s = 0;
      for (int k = 0; k < n; ++k)
        s += static_cast<long double>(q[k][r - 1]) * values[k] * q[k][c - 1];
      m(r, c) = m(c, r) = static_cast<double>(s);
    }
  return m;
}

// A work file name of this test process.
inline std::string workFile(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_ordination_" + tag + "_" +
         std::to_string(getpid());
}

// A square paged array able to hold rows and columns 0..n. With `slots` > 0
// it lives in a work file with that many slots of 11 x 11 pages (the file is
// removed again by the destructor); otherwise wholly in memory.
class SquareArray {
 public:
  SquareArray(int n, int slots = 0, const std::string& tag = "a") {
    // A store error ends the program; say which one.
    setBigArrayErrorSink([](BigArrayError code, int io) {
      std::fprintf(stderr, "big array error %d (%s), I/O result %d\n", static_cast<int>(code),
                   std::string(bigArrayErrorMessage(code)).c_str(), io);
    });
    const int side = slots > 0 ? 11 : 21;
    const int pages = n / side + 1;
    fitsInMemory = slots <= 0;
    if (slots > 0) name_ = workFile(tag);
    const int64_t pageBytes = int64_t{side} * side * kRealSize;
    const int64_t budget = bigarray::kRecordAllowance +
                           bigarray::kPerPageAllowance * pages * pages +
                           int64_t{slots > 0 ? slots : std::max(pages * pages, 2)} *
                               (pageBytes + bigarray::kPerSlotAllowance);
    createBigArray(handle_, name_, side, side, pages, pages, kRealSize, budget);
    fitsInMemory = true;
  }
  ~SquareArray() {
    disposeBigArray(handle_, false);
    if (!name_.empty()) std::remove(name_.c_str());
  }
  BigArray& operator*() { return *handle_; }
  BigArray* operator->() { return handle_.get(); }

  void load(const Dense& m) {
    for (int r = 1; r <= m.n; ++r)
      for (int c = 1; c <= m.n; ++c) putElement(*handle_, r, c, m(r, c));
  }
  Dense read(int n) {
    Dense m(n);
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) m(r, c) = getElement(*handle_, r, c);
    return m;
  }

 private:
  BigArrayHandle handle_;
  std::string name_;
};

// Eigenvalues of a symmetric matrix, ascending, by Householder reduction to
// tridiagonal form and bisection on the Sturm sequence, in long double.
inline std::vector<long double> referenceEigenvalues(const Dense& m) {
  using LD = long double;
  const int n = m.n;
  std::vector<std::vector<LD>> a(static_cast<size_t>(n), std::vector<LD>(static_cast<size_t>(n)));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) a[r][c] = m(r + 1, c + 1);
  // A <- H A H with H = I - 2 v v^T / v^T v, column by column.
  for (int k = 0; k + 2 < n; ++k) {
    LD alpha = 0;
    for (int i = k + 1; i < n; ++i) alpha += a[i][k] * a[i][k];
    alpha = std::sqrt(alpha);
    if (alpha == 0) continue;
    if (a[k + 1][k] > 0) alpha = -alpha;
    std::vector<LD> v(static_cast<size_t>(n), 0);
    v[k + 1] = a[k + 1][k] - alpha;
    for (int i = k + 2; i < n; ++i) v[i] = a[i][k];
    LD vv = 0;
    for (int i = k + 1; i < n; ++i) vv += v[i] * v[i];
    if (vv == 0) continue;
    std::vector<LD> p(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      LD s = 0;
      for (int j = k + 1; j < n; ++j) s += a[i][j] * v[j];
      p[i] = 2 * s / vv;
    }
    LD vp = 0;
    for (int i = k + 1; i < n; ++i) vp += v[i] * p[i];
    const LD kk = vp / vv;
    std::vector<LD> q(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) q[i] = p[i] - kk * v[i];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[i][j] -= v[i] * q[j] + q[i] * v[j];
  }
  std::vector<LD> d(static_cast<size_t>(n)), e2(static_cast<size_t>(n), 0);
  LD bound = 0;
  for (int i = 0; i < n; ++i) {
    d[i] = a[i][i];
    if (i + 1 < n) e2[i + 1] = a[i + 1][i] * a[i + 1][i];
    LD row = std::fabs(a[i][i]);
    if (i > 0) row += std::fabs(a[i][i - 1]);
    if (i + 1 < n) row += std::fabs(a[i + 1][i]);
    if (row > bound) bound = row;
  }
  // Eigenvalues below x: negative pivots of the LDL^T of T - xI.
  auto countBelow = [&](LD x) {
    int count = 0;
    LD q = 1;
    for (int i = 0; i < n; ++i) {
      q = d[i] - x - (i > 0 ? e2[i] / q : 0);
      if (q == 0) q = -1e-4000L;
      if (q < 0) ++count;
    }
    return count;
  };
  std::vector<LD> values(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    LD lo = -bound - 1, hi = bound + 1;
    for (int it = 0; it < 200; ++it) {
      const LD mid = (lo + hi) / 2;
      if (mid == lo || mid == hi) break;
      if (countBelow(mid) > k)
        hi = mid;
      else
        lo = mid;
    }
    values[k] = (lo + hi) / 2;
  }
  return values;
}

}  // namespace zk::testing
