/*
 * Runs one cluster analysis from start to end, with all choices held in settings() and
 * runState().proceed read and cleared along the way. The input is opened through AnalysisRun. The
 * defaults menu then repeats until a matrix layout is chosen, minimum variance has squared
 * Euclidean input, and the report is open. Next come the optional tree description and tree order
 * files and a memory plan. The matrix is read into array 0 and clustered, with one report line
 * written per fusion. Tree text is written only for a complete run, and finish() closes the run
 * once the matrix read has been tried.
 */
#include "analyses/cluster/cluster_analysis.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "analyses/cluster/cluster_menus.h"
#include "analyses/cluster/fusion_table.h"
#include "analyses/cluster/random_order.h"
#include "analyses/cluster/tree_writer.h"
#include "analyses/common/analysis_run.h"
#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_reader.h"
#include "data/data_set.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "report/option_menus.h"
#include "report/report.h"
#include "report/report_header.h"
#include "store/big_array.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"
#include "tui/prompts.h"

namespace zk {

namespace {

// Matched only at the very end of the data set title by isSquaredEuclideanTitle.
constexpr std::string_view kSquaredEuclideanTag = "- SEUCLID";

// The question asked before minimum variance clustering of a file that is
// not tagged as squared Euclidean distances. True: go on.
bool confirmSquaredEuclidean() {
  auto& s = platform::screen();
  for (int i = 0; i < 4; ++i) s.writeLine();
  s.writeLine("Minimum variance clustering must use Squared Euclidean distance as input");
  s.write("  Is this a file of squared euclidean distances? ");
  // The answer starts as yes before askYesNo runs; only a final no waits for a key and ends the
  // analysis.
  bool yes = true;
  askYesNo(yes);
  if (yes) return true;
  pressAnyKey();
  return false;
}

void showNotEnoughMemory(int64_t need, uint64_t available) {
  auto& s = platform::screen();
  beep();
  s.writeLine();
  toggleErrorColour();
  s.write("Not enough memory available to cluster this data set.");
  toggleErrorColour();
  s.writeLine();
  s.writeLine();
  // Both byte counts are printed with formatReal at width 7 and no decimals.
  s.writeLine("At least " + formatReal(static_cast<double>(need), 7, 0) +
              " bytes of memory must be available to cluster");
  s.writeLine("  these data, while this machine has only " +
              formatReal(static_cast<double>(available), 7, 0) + " bytes free.");
  s.writeLine("  Reduce size of problem or free up more memory by removing memory-resident");
  s.write("  programs.");
  pressAnyKey();
}

// Steps 2-5: the defaults menu until the report is open. False when the
// analysis ends (Quit, Esc, or No to the squared-Euclidean question).
bool chooseOptionsAndOpenReport(const DataSet& data, Report& report,
                                const ReportHeaderFacts& facts) {
  RunState& run = runState();
  Settings& st = settings();
  for (;;) {
    // Every choice other than Quit goes on to the checks below; Quit ends the analysis before any
    // report is opened.
    if (runAnalyticalDefaults(clusterDefaults(), report, facts) == DefaultsChoice::Quit) {
      return false;
    }
    if (st.matrixFormat == static_cast<uint8_t>(MatrixFormat::None)) {
      chooseMatrixFormat();
      // Without a layout nothing would be read and an empty matrix clustered.
      if (st.matrixFormat == static_cast<uint8_t>(MatrixFormat::None)) continue;
    }
    // Checked on every pass through the menu, because the method may have changed. A title tagged
    // as squared Euclidean skips the question.
    if (fusionStrategyFromCode(st.clusterMethod) == FusionStrategy::MinimumVariance &&
        !isSquaredEuclideanTitle(data.title) && !confirmSquaredEuclidean()) {
      return false;
    }
    switch (openReportFor(report, facts)) {
      case ReportOpening::Opened:
        return true;
      case ReportOpening::GaveUp:
        run.proceed = true;  // the user gave up at the output prompt: the menu again
        continue;
      case ReportOpening::IoError:
        return false;  // "Returning to main menu...": the analysis ends
    }
  }
}

}  // namespace

bool isSquaredEuclideanTitle(std::string_view title) {
  // True only for titles that end in "- SEUCLID"; a shorter title is rejected by the length test
  // first.
  return title.size() >= kSquaredEuclideanTag.size() && title.ends_with(kSquaredEuclideanTag);
}

std::string treeFileDefaultName(const std::string& inputName, const std::string& extension) {
  return platform::fileStem(inputName) + extension;
}

ClusterMemoryPlan planClusterMemory(int n, uint64_t available) {
  ClusterMemoryPlan p;
  // A square n x n layout with m = pagesDown pages on each side, so the array has m*m pages. Each
  // page is charged one extra kRealSize in arrayBytes.
  p.geometry = pageGeometryFor(analysis::Cluster, n, n, false);
  const int64_t m = p.geometry.pagesDown;
  const int64_t pageBytes = p.geometry.pageBytes;
  p.pages = m * m;
  p.arrayBytes = (pageBytes + kRealSize) * p.pages;
  // Clamped so that a huge unsigned free size cannot turn negative as int64_t.
  const auto free = static_cast<int64_t>(std::min<uint64_t>(available, INT64_MAX));
  // Strictly less: an array exactly as large as the free memory is planned as paged.
  p.fitsInMemory = p.arrayBytes < free;
  // For example, n = 200 with m = 10 and 8,000-byte pages needs 12,000 + 800 + 16,024 = 28,824
  // bytes. "enough" compares this with free memory, ties included.
  p.need = int64_t{60} * n + 8 * p.pages + 2 * (pageBytes + 12);
  p.enough = p.need <= free;
  // In memory the triangle must fit beside the array; paged, it has the
  // array's budget (the work space's, after the 60 bytes per object).
  p.holding = chooseMatrixHolding(
      n, p.fitsInMemory,
      p.fitsInMemory ? free - p.need - p.arrayBytes : arrayBudget(available, int64_t{60} * n, 1));
  return p;
}

void runClusterAnalysis() {
  RunState& run = runState();
  const Settings& st = settings();
  AnalysisRun analysisRun(analysis::Cluster);
  // Nothing is abandoned here: a failed open returns at once.
  if (!analysisRun.openInput()) return;
  DataSet& data = analysisRun.data();
  Report& report = analysisRun.report();
  if (!chooseOptionsAndOpenReport(data, report, analysisRun.facts())) {
    analysisRun.abandon();
    return;
  }

  platform::OutputFile* treeFile = nullptr;
  platform::OutputFile* orderFile = nullptr;
  // Each output file is opened only when its setting asks for it. A failed open returns before any
  // memory planning or matrix reading.
  if (st.treeDescriptionFile &&
      !(treeFile = analysisRun.openOutput(st.treeDescriptionExt,
                                          "Enter tree description output filename: ",
                                          "Tree description output file - ", "Tree description")))
    return;
  if (st.treeOrderFile &&
      !(orderFile = analysisRun.openOutput(st.treeOrderExt, "Enter tree order output filename: ",
                                           "Tree order output file - ", "Tree order")))
    return;

  const int n = data.objects;
  // The plan uses the largest free block, so a fragmented heap can fail the check even with more
  // memory free in total.
  const uint64_t available = platform::largestFreeBlock();
  const ClusterMemoryPlan plan = planClusterMemory(n, available);
  if (!plan.enough) {
    showNotEnoughMemory(plan.need, available);
    // proceed is cleared before abandon(), so the run counts as failed.
    runState().proceed = false;  // a failed run, also for the command line
    analysisRun.abandon();
    return;
  }
  if (!analysisRun.prepareWorkSpace(n, n, n)) return;
  const PageGeometry& g = analysisRun.geometry();
  // Array 0 uses the geometry from prepareWorkSpace, not the plan's, together with the run's
  // budget.
  BigArray& matrix = analysisRun.createArray(0, g.pagesDown, g.pagesAcross, analysisRun.budget());

  // When the read fails, only finish() follows.
  if (analysisRun.readMatrixData(0)) {
    const FusionStrategy strategy = fusionStrategyFromCode(st.clusterMethod);
    const bool similarities = data.holdsSimilarities;
    reportOnlyLine(report, "");
    reportOnlyLine(report, fusionStrategyHeading(strategy));
    if (st.randomizeInputOrder) reportOnlyLine(report, "DATA IN RANDOM INPUT ORDER");
    if (st.constrainedClustering) reportOnlyLine(report, "CONSTRAINED CLUSTERING STRATEGY");
    showStatus("CALCULATING...");
    writeFusionTableHeading(report, strategy, similarities);

    ClusterOptions options;
    options.strategy = strategy;
    options.similarities = similarities;
    options.randomizeInputOrder = st.randomizeInputOrder;
    options.constrained = st.constrainedClustering;
    // Seeded from the clock only when the order is randomized, so unrandomized runs use the
    // default seed.
    if (options.randomizeInputOrder) options.seed = randomSeedFromTime(platform::now());
    if (analysisRun.inMemory()) {
      options.holding = plan.holding;
    } else {
      options.memoryBudget = analysisRun.budget();
      // A paged array gets its holding chosen again against the run's budget, not against free
      // memory.
      options.holding = chooseMatrixHolding(n, false, options.memoryBudget);
      // Once read, the paged array gives its memory and its disk space back
      // to the clustering (the spill file goes in the same directory).
      options.matrixRead = [&analysisRun] {
        analysisRun.disposeArray(0, false);
        deleteWorkFiles({0});
      };
    }
    ClusterTree tree;
    const int decimals = st.resultsDecimals;
    const ClusterOutcome outcome =
        clusterObjects(matrix, n, data.columnLabels, options, tree, [&](const Fusion& fusion) {
          writeFusionLine(report, fusion, decimals);
          // Returning proceed lets an interrupted run stop the clustering after the current
          // fusion.
          return run.proceed;
        });

    if (outcome == ClusterOutcome::NoPairQualifies) {
      reportBlankLine(report);
      reportLine(report, "Clustering stopped after " + formatInteger(tree.fusions()) +
                             " fusions: no pair of clusters left has a value");
      reportLine(report, "  below 1.0E30 in size that can be fused. No tree file was written.");
    } else if (outcome == ClusterOutcome::Complete && run.proceed && (treeFile || orderFile)) {
      showStatus("WRITING TREE DESCRIPTION TO FILE...");
      std::string description, order;
      traverseTree(tree, similarities, treeFile ? &description : nullptr,
                   orderFile ? &order : nullptr);
      if (treeFile) checkIo(treeFile->write(description));
      // proceed is tested again after the description write, so the order file is skipped when
      // that write cleared it.
      if (orderFile && run.proceed) checkIo(orderFile->write(order));
    }
  }
  // Reached whether or not the matrix was read and whatever the outcome was.
  analysisRun.finish();
}

}  // namespace zk
