// One analysis run from the input file to "ANALYSIS FINISHED": the skeleton
// every analysis driver shares, so that each driver holds only its own steps
// and all of them fail the same way.
//
// A driver's road:
//   AnalysisRun run(analysis::Distances);
//   if (!run.openInput()) return;                       // title box, file, header
//   if (!run.chooseOptions(defaults)) return;           // menu until Run, report opened
//   if (!run.openOutput(...)) return;                   // extra output files, if any
//   if (!run.prepareWorkSpace(rows, columns)) return;   // memory or work files
//   BigArray& x = run.createArray(0, ...);              // work-file slots a-d = 0..3
//   if (run.readRawData(0)) { ... the analysis ... }    // read, print, transform
//   run.finish();                                       // dispose, delete, finishAnalysis
//
// Every step that fails shows its own message, leaves `proceed` false and
// has already closed what the run opened (input, report, output files:
// abandon()), so the driver just returns. After the arrays exist a failure
// (a bad number in the data, say) skips the computation and still ends with
// finish(), which disposes of the arrays, deletes the work files this run
// used and writes the closing lines. A run destroyed without finish() or
// abandon() abandons itself.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/data_set.h"
#include "platform/files.h"
#include "report/option_menus.h"
#include "report/report.h"
#include "store/big_array.h"
#include "store/work_space.h"

namespace zk {

// What readRawData prints and does after reading.
struct ReadOptions {
  bool print = true;      // the data table when Settings.printData is set
  bool transform = true;  // transformData when Settings.transformActive is set
};

class AnalysisRun {
 public:
  static constexpr int kSlots = 4;  // work files a, b, c, d

  // `analysisCode` is the main-menu code (analysis::Distances, ...); it picks
  // the work-space parameters.
  explicit AnalysisRun(int analysisCode);
  ~AnalysisRun();
  AnalysisRun(const AnalysisRun&) = delete;
  AnalysisRun& operator=(const AnalysisRun&) = delete;

  DataSet& data() { return data_; }
  Report& report() { return report_; }
  [[nodiscard]] ReportHeaderFacts facts() const;

  // Title box, input file prompt and header. False: nothing is open.
  [[nodiscard]] bool openInput();
  // The analysis's "Analytical Defaults" menu until Run, which opens the
  // report. The menu opens on its first item. False (Quit, Esc, proceed
  // cleared): the input file is closed and the run is over.
  // Run first checks the work space of the orientation chosen
  // (workSpaceFits), so that data that cannot be held end the run with the
  // work-space message before the report file is made.
  [[nodiscard]] bool chooseOptions(AnalyticalDefaults& defaults);

  // The default name of an extra output file: the input file's name up to the
  // first "." of its own name, then `extension`.
  [[nodiscard]] std::string defaultOutputName(const std::string& extension) const;
  // Asks for an extra output file (matrix, tree, order file) with `prompt`
  // and `label`, default defaultOutputName(extension). A name that is the
  // report or an output already opened by this run (same path, link or
  // inode) is refused with "<what> filename must be different from ...; try
  // again" and asked again (the input file is refused by the prompt itself).
  // The file is written beside its target and replaces it at finish().
  // The file is closed by finish() or abandon(). Null (run abandoned) when
  // the user gave up.
  [[nodiscard]] platform::OutputFile* openOutput(const std::string& extension, const char* prompt,
                                                 const char* label, const char* what);

  // The work space for `rows` x `columns` data (as in the file) of this
  // analysis. False: the user was told, the run abandoned.
  [[nodiscard]] bool prepareWorkSpace(int rows, int columns, int objects = 0);
  // Whether the data as read (a matrix file's objects both ways), in the
  // orientation the settings now choose, fit the memory and the work
  // location's disk; when not, the work-space set-up's message is shown and
  // `proceed` cleared. Nothing is made either way.
  [[nodiscard]] bool workSpaceFits();
  [[nodiscard]] const WorkSpace& workSpace() const { return space_; }
  [[nodiscard]] const PageGeometry& geometry() const { return space_.geometry; }
  // True when every array lives in memory (no work files).
  [[nodiscard]] bool inMemory() const;
  // The memory budget of one array when the budget is shared `shares` ways.
  [[nodiscard]] int64_t budget(int shares) const { return space_.budget(shares); }
  [[nodiscard]] int64_t budget() const { return space_.budget(); }
  // Memory for an analysis's working buffers beside its arrays (blocks of
  // objects, packed panels): what the arrays leave when they fit in memory,
  // else a quarter of the free memory; at least 1 byte.
  [[nodiscard]] int64_t spareBytes() const;

  // Work-file slots 0..3 (a..d). create: pagesDown x pagesAcross pages of the
  // geometry's side, in the slot's work file. dispose: with or without
  // writing its pages to the work file first (to reopen it later). reopen: the
  // flushed array of the slot again, with a new budget.
  BigArray& createArray(int slot, int pagesDown, int pagesAcross, int64_t budget);
  void disposeArray(int slot, bool flush);
  BigArray& reopenArray(int slot, int64_t budget);
  [[nodiscard]] BigArray& array(int slot);
  [[nodiscard]] bool hasArray(int slot) const;

  // "READING DATA - " and readRawData into the array of `slot` (and a second
  // copy into `secondSlot` when >= 0), then the data table (Settings.printData)
  // and the transformation (Settings.transformActive) as `options` allow.
  // False: proceed is false; go straight to finish().
  [[nodiscard]] bool readRawData(int slot, int secondSlot = -1, ReadOptions options = {});
  // "READING DATA - " and readMatrixData into the array of `slot`.
  [[nodiscard]] bool readMatrixData(int slot);

  // Ends a run that stopped before its arrays exist: input, report and
  // output files closed without the closing lines; `proceed` unchanged.
  void abandon();
  // Disposes of every array without flushing, deletes the work files this
  // run used, then finishAnalysis with the output files. An output file
  // replaces the file of its name only when the run went through (proceed)
  // and wrote to it; otherwise the old file stays as it was.
  void finish(bool ranDataEditor = false);

 private:
  int analysisCode_;
  DataSet data_;
  Report report_;
  WorkSpace space_;
  bool spacePrepared_ = false;
  bool ended_ = false;
  std::array<BigArrayHandle, kSlots> arrays_;
  std::array<bool, kSlots> slotUsed_{};
  std::vector<std::unique_ptr<platform::OutputFile>> outputs_;
};

}  // namespace zk
