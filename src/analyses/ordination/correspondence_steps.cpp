/*
 * Provides the arithmetic and the texts of correspondence analysis: weighting codes and their
 * labels, the search for zero or negative totals, chi-square standardisation, species and site
 * scores under four weightings, the all-equal note and the canonical correlations. Arrays are
 * addressed from 1 through the getRow/putColumn helpers. Eigenvalues are indexed by axis rank k,
 * and sortOrder[k] gives the column holding that axis in V or S. Site scores read the species
 * scores that computeSpeciesScores has already written into V, so the species scores must be
 * computed first.
 */
#include "analyses/ordination/correspondence_steps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/number_format.h"

namespace zk {

namespace {

// Seeds for the min/max search: the first finite score replaces each of them.
constexpr double kStartSmallest = 1.0E37;
constexpr double kStartLargest = -1.0E37;

// The kept axes that exist: min(M, axesKept), and no more than the
// eigenanalysis gave.
int keptAxes(const OrdinationState& state, int m) {
  int axes = state.axesKept < m ? state.axesKept : m;
  if (axes > state.order()) axes = state.order();
  return axes > 0 ? axes : 0;
}

double rowTotal(const DataSet& data, int i) {
  return data.rowTotals[static_cast<std::size_t>(i - 1)];
}
double columnTotal(const DataSet& data, int j) {
  return data.columnTotals[static_cast<std::size_t>(j - 1)];
}

int axisColumn(const OrdinationState& state, int k) {
  return state.sortOrder[static_cast<std::size_t>(k)];
}

// (x - smallest) / (largest - smallest) * 100 over `values`; all equal: 0.
// True when the values were all equal.
bool rescaleToPercent(std::vector<double>& values, double smallest, double largest) {
  const double range = largest - smallest;
  if (range == 0) {
    for (double& x : values) x = 0;
    return true;
  }
  for (double& x : values) x = (x - smallest) / range * 100.0;
  return false;
}

}  // namespace

CaWeighting caWeightingOf(int code) {
  // Codes 1..4 convert directly; any other code, such as 0, means Percentage.
  return code >= 1 && code <= 4 ? static_cast<CaWeighting>(code) : CaWeighting::Percentage;
}

std::string caWeightingText(CaWeighting weighting) {
  switch (weighting) {
    case CaWeighting::None:
      return "None";
    case CaWeighting::Percentage:
      return "Percentage";
    case CaWeighting::RareSpecies:
      return "Rare Species";
    case CaWeighting::CommonSpecies:
      return "Common Species";
  }
  return "Percentage";
}

std::string caWeightingReportLine(CaWeighting weighting) {
  switch (weighting) {
    case CaWeighting::None:
      return "No adjustment of scores";
    case CaWeighting::Percentage:
      return "Scores adjusted to percentage";
    case CaWeighting::RareSpecies:
      return "Rare species weighted";
    case CaWeighting::CommonSpecies:
      return "Common species weighted";
  }
  return "Scores adjusted to percentage";
}

BadTotal findBadTotal(const DataSet& data) {
  // Every zero total, rows before columns, is searched before any negative one. So a zero column
  // is reported ahead of a negative row, and only the first hit is returned, with a 1-based index.
  for (int pass = 0; pass < 2; ++pass) {  // 0: zero totals, 1: negative ones
    for (int i = 1; i <= data.rows; ++i) {
      const double t = rowTotal(data, i);
      if (pass == 0 ? t == 0 : t < 0) return {true, i, pass == 1};
    }
    for (int j = 1; j <= data.columns; ++j) {
      const double t = columnTotal(data, j);
      if (pass == 0 ? t == 0 : t < 0) return {false, j, pass == 1};
    }
  }
  return {};
}

std::string badTotalText(const BadTotal& bad, const DataSet& data) {
  const std::vector<std::string>& labels = bad.isRow ? data.rowLabels : data.columnLabels;
  const std::size_t at = static_cast<std::size_t>(bad.index - 1);
  // An index beyond the labels gives an empty label in the parentheses rather than an out-of-range
  // read.
  const std::string label = at < labels.size() ? labels[at] : std::string();
  return std::string(" **ERROR**  ") + (bad.isRow ? "Row" : "Column") + " " +
         std::to_string(bad.index) + " (" + label + ")" +
         (bad.negative ? " has a negative total." : " has a total of 0.");
}

void standardiseChiSquare(BigArray& x, BigArray& xt, const DataSet& data,
                          const std::function<void(int row)>& progress) {
  const int m = data.rows, n = data.columns;
  if (m <= 0 || n <= 0) return;
  const double g = data.grandTotal;
  std::vector<double> row(static_cast<std::size_t>(n));
  for (int i = 1; i <= m; ++i) {
    if (progress) progress(i);
    const double r = rowTotal(data, i);
    getRow(x, i, 1, row);
    for (int j = 1; j <= n; ++j) {
      double& v = row[static_cast<std::size_t>(j - 1)];
      const double e = std::sqrt(r * columnTotal(data, j));
      // With e = sqrt(r c), x / e - e / g equals (x - r c / g) / e. For example, x 4, r 10, c 20,
      // g 100 gives e 14.142 and v = 0.2828 - 0.1414 = 0.1414.
      v = v / e - e / g;
    }
    putRow(x, i, 1, row);
    // The same row goes into X as row i and into Xt as column i, so both stay in step in one pass.
    putColumn(xt, 1, i, row);
  }
}

std::vector<int> computeSpeciesScores(BigArray& v, const DataSet& data,
                                      const OrdinationState& state, CaWeighting weighting,
                                      const std::function<void(int row)>& progress, int columns) {
  const int m = data.rows;
  const int width = columns > 0 ? columns : m;
  const double g = data.grandTotal;
  const int kept = keptAxes(state, m);
  std::vector<int> equalAxes;
  // Percentage rescales every axis up to min(m, order), not just the kept ones. Only kept axes are
  // reported as all equal.
  if (weighting == CaWeighting::Percentage) {
    const int axes = m < state.order() ? m : state.order();
    std::vector<double> column(static_cast<std::size_t>(m > 0 ? m : 0));
    for (int a = 1; a <= axes; ++a) {
      if (progress) progress(a);
      const int c = axisColumn(state, a);
      if (c > width) continue;
      if (state.eigenvalues[static_cast<std::size_t>(a)] == 0) {
        // No variance on the axis: no scores to rescale.
        std::fill(column.begin(), column.end(), 0.0);
        putColumn(v, 1, c, column);
        continue;
      }
      getColumn(v, 1, c, column);
      double smallest = kStartSmallest, largest = kStartLargest;
      for (int r = 1; r <= m; ++r) {
        double& x = column[static_cast<std::size_t>(r - 1)];
        // Each species' vector element is divided by the square root of its row total before the
        // 0..100 rescale.
        x = x / std::sqrt(rowTotal(data, r));
        if (x < smallest) smallest = x;
        if (x > largest) largest = x;
      }
      if (rescaleToPercent(column, smallest, largest) && a <= kept) equalAxes.push_back(a);
      putColumn(v, 1, c, column);
    }
    return equalAxes;
  }
  for (int a = 1; a <= m; ++a) {
    if (progress) progress(a);
    const double r = rowTotal(data, a);
    for (int k = 1; k <= kept; ++k) {
      const int c = axisColumn(state, k);
      if (c > width) continue;
      if (state.eigenvalues[static_cast<std::size_t>(k)] == 0) {
        putElement(v, a, c, 0.0);  // no variance on the axis
        continue;
      }
      // Common-species weighting keeps the unit eigenvector unchanged; only zero-eigenvalue
      // columns are cleared.
      if (weighting == CaWeighting::CommonSpecies) continue;
      const double x = getElement(v, a, c);
      // For example, g 100 and r 25 multiply the score by 2 under None and by 4 under Rare
      // Species.
      putElement(v, a, c, weighting == CaWeighting::None ? x * std::sqrt(g / r) : x * g / r);
    }
  }
  return equalAxes;
}

std::vector<int> computeSiteScores(BigArray& x0, BigArray& v, BigArray& s, const DataSet& data,
                                   const OrdinationState& state, CaWeighting weighting,
                                   const std::function<void(int axis)>& progress, int columns) {
  const int m = data.rows, n = data.columns;
  const int width = columns > 0 ? columns : m;
  const int kept = keptAxes(state, m);
  std::vector<int> equalAxes;
  if (m <= 0 || n <= 0) return equalAxes;
  std::vector<double> scores(static_cast<std::size_t>(m)), site(static_cast<std::size_t>(m));
  std::vector<double> out(static_cast<std::size_t>(n));
  for (int k = 1; k <= kept; ++k) {
    if (progress) progress(k);
    const int c = axisColumn(state, k);
    if (c > width) continue;
    const double lambda = state.eigenvalues[static_cast<std::size_t>(k)];
    if (lambda == 0) {
      // No variance on the axis: zero scores, nothing to rescale.
      std::fill(out.begin(), out.end(), 0.0);
      putColumn(s, 1, c, out);
      continue;
    }
    getColumn(v, 1, c, scores);
    double smallest = kStartSmallest, largest = kStartLargest;
    for (int j = 1; j <= n; ++j) {
      getColumn(x0, 1, j, site);
      double t = 0;
      // t sums raw abundance times the species score over all species in the site, using the
      // weighted scores from the species step.
      for (std::size_t r = 0; r < site.size(); ++r) t = t + site[r] * scores[r];
      const double total = columnTotal(data, j);
      double value;
      if (weighting == CaWeighting::Percentage) {
        value = t / total;
        if (value < smallest) smallest = value;
        if (value > largest) largest = value;
      } else {
        // For example, lambda 0.25, t 3 and a site total of 6 give 3 / (0.5 * 6) = 1.
        value = t / (std::sqrt(std::fabs(lambda)) * total);
      }
      out[static_cast<std::size_t>(j - 1)] = value;
    }
    if (weighting == CaWeighting::Percentage && rescaleToPercent(out, smallest, largest))
      equalAxes.push_back(k);
    putColumn(s, 1, c, out);
  }
  return equalAxes;
}

std::string equalScoresNote(const std::vector<int>& axes) {
  if (axes.empty()) return {};
  std::string list;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    if (i > 0) list += ", ";
    list += std::to_string(axes[i]);
  }
  // For example, axes {1, 3} give "Scores on axes 1, 3 are all equal and are printed as 0."
  return axes.size() == 1 ? "Scores on axis " + list + " are all equal and are printed as 0."
                          : "Scores on axes " + list + " are all equal and are printed as 0.";
}

void writeCanonicalCorrelations(Report& report, const OrdinationState& state) {
  reportNewLine(report);
  reportLine(report, "CANONICAL CORRELATIONS BETWEEN SPECIES & SITE SCORES ");
  reportNewLine(report);
  for (int k = 1; k <= state.axesKept && k <= state.order(); ++k) {
    const double value = state.eigenvalues[static_cast<std::size_t>(k)];
    // The list stops at the first eigenvalue that is not positive (a NaN also stops it), because
    // the correlation is its square root: 0.25 gives 0.5.
    if (!(value > 0)) break;
    reportLine(report, "AXIS " + formatReal(k, 2, 0) + ": " + formatReal(std::sqrt(value), 6, 3));
  }
  reportNewLine(report);
}

}  // namespace zk
