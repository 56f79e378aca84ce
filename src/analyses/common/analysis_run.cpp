#include "analyses/common/analysis_run.h"

#include "core/run_state.h"
#include "core/settings.h"
#include "core/work_files.h"
#include "data/data_reader.h"
#include "data/transform_data.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "report/report_header.h"
#include "report/table_printer.h"
#include "tui/colours.h"
#include "tui/file_prompts.h"
#include "tui/io_check.h"

namespace zk {

AnalysisRun::AnalysisRun(int analysisCode) : analysisCode_(analysisCode) {}

AnalysisRun::~AnalysisRun() {
  if (ended_) return;
  // Left without finish() or abandon(): nothing more is written, but what the
  // run holds is given back.
  for (int slot = 0; slot < kSlots; ++slot)
    if (arrays_[static_cast<std::size_t>(slot)]) disposeArray(slot, false);
  abandon();
}

ReportHeaderFacts AnalysisRun::facts() const {
  return ReportHeaderFacts{data_.title, data_.rows, data_.columns};
}

bool AnalysisRun::openInput() {
  if (openAnalysisData(data_)) return true;
  ended_ = true;  // openAnalysisData leaves nothing open
  return false;
}

bool AnalysisRun::chooseOptions(AnalyticalDefaults& defaults) {
  defaults.menu.selected = 1;  // each run opens the menu on its first item
  defaults.beforeRun = [this] { return workSpaceFits(); };
  const DefaultsChoice choice = runAnalyticalDefaults(defaults, report_, facts());
  defaults.beforeRun = nullptr;  // the menu outlives this run
  if (choice == DefaultsChoice::Run && runState().proceed) return true;
  abandon();
  return false;
}

bool AnalysisRun::workSpaceFits() {
  // Matrix files hold their objects both ways.
  const bool matrix =
      analysisCode_ == analysis::PrincipalCoordinates || analysisCode_ == analysis::Cluster;
  const int rows = matrix ? data_.objects : data_.rows;
  const int columns = matrix ? data_.objects : data_.columns;
  if (checkCapacity(analysisCode_, rows, columns, data_.objects, platform::largestFreeBlock(),
                    workLocationFreeSpace(), settings().transposeData)
          .fits)
    return true;
  // The set-up itself tells why, in its words, and gives up before making
  // anything.
  (void)zk::prepareWorkSpace(analysisCode_, rows, columns, data_.objects);
  return runState().proceed;
}

std::string AnalysisRun::defaultOutputName(const std::string& extension) const {
  return platform::fileStem(inputFileName()) + extension;
}

platform::OutputFile* AnalysisRun::openOutput(const std::string& extension, const char* prompt,
                                              const char* label, const char* what) {
  auto& s = platform::screen();
  auto file = std::make_unique<platform::OutputFile>();
  std::string name = defaultOutputName(extension);
  for (;;) {
    openOutputFile(*file, name, prompt, label, true);
    if (!runState().proceed) {
      abandon();
      return nullptr;
    }
    // The output is written beside its target until it is complete, so a
    // refused name has touched nothing.
    const auto same = [&name](const std::string& other) {
      return !other.empty() && (name == other || platform::sameFile(name, other));
    };
    const char* clash = nullptr;
    if (same(report_.outputFileName())) clash = "report filename";
    for (const auto& other : outputs_)
      if (same(other->path())) clash = "the other output filenames";
    if (!clash) break;
    file->discard();
    beep();
    s.write("\n\n");
    toggleErrorColour();
    s.writeLine(std::string(what) + " filename must be different from " + clash + "; try again");
    toggleErrorColour();
  }
  outputs_.push_back(std::move(file));
  return outputs_.back().get();
}

bool AnalysisRun::prepareWorkSpace(int rows, int columns, int objects) {
  space_ = zk::prepareWorkSpace(analysisCode_, rows, columns, objects);
  spacePrepared_ = true;
  if (runState().proceed) return true;
  abandon();
  return false;
}

bool AnalysisRun::inMemory() const { return fitsInMemory; }

int64_t AnalysisRun::spareBytes() const {
  const uint64_t free = space_.freeMemory;
  if (!inMemory()) return static_cast<int64_t>(free / 4);
  const int64_t left = static_cast<int64_t>(free) -
                       workSpaceNeed(space_.geometry.pageBytes, space_.parameters.pagesCounted);
  return left > 0 ? left : 1;
}

BigArray& AnalysisRun::createArray(int slot, int pagesDown, int pagesAcross, int64_t budget) {
  const PageGeometry& g = space_.geometry;
  BigArrayHandle& handle = arrays_[static_cast<std::size_t>(slot)];
  if (!fitsInMemory) {
    // A name held by a file this run did not make (planted, or a user's)
    // is left alone: the slot takes another random name.
    for (int tries = 0; tries < 100 && !workFileNameFree(workFilePath(slot)); ++tries)
      renewWorkFileName(slot);
  }
  createBigArray(handle, workFilePath(slot), g.pageSide, g.pageSide, pagesDown, pagesAcross,
                 kRealSize, budget);
  slotUsed_[static_cast<std::size_t>(slot)] = true;
  return *handle;
}

void AnalysisRun::disposeArray(int slot, bool flush) {
  disposeBigArray(arrays_[static_cast<std::size_t>(slot)], flush);
}

BigArray& AnalysisRun::reopenArray(int slot, int64_t budget) {
  BigArrayHandle& handle = arrays_[static_cast<std::size_t>(slot)];
  openBigArray(handle, workFilePath(slot), budget);
  return *handle;
}

BigArray& AnalysisRun::array(int slot) { return *arrays_[static_cast<std::size_t>(slot)]; }

bool AnalysisRun::hasArray(int slot) const {
  return static_cast<bool>(arrays_[static_cast<std::size_t>(slot)]);
}

bool AnalysisRun::readRawData(int slot, int secondSlot, ReadOptions options) {
  RunState& run = runState();
  const Settings& st = settings();
  BigArray& x = array(slot);
  BigArray* second = secondSlot >= 0 ? &array(secondSlot) : nullptr;
  showStatus("READING DATA - ");
  zk::readRawData(data_, x, second, &report_);
  if (run.proceed && options.print && st.printData) {
    printMatrix(
        report_, data_.columnLabels, data_.rowLabels,
        [&x](int r, int c) { return getElement(x, r, c); }, data_.columns, data_.rows,
        dataTable(data_.tableTitle));
  }
  if (run.proceed && options.transform && st.transformActive)
    transformData(report_, x, second, data_);
  return run.proceed;
}

bool AnalysisRun::readMatrixData(int slot) {
  showStatus("READING DATA - ");
  zk::readMatrixData(data_, array(slot), report_);
  return runState().proceed;
}

void AnalysisRun::abandon() {
  ended_ = true;
  RunState& run = runState();
  const bool proceed = run.proceed;
  if (inputFile().isOpen()) checkIo(inputFile().close());
  report_.close();
  for (const auto& f : outputs_) f->discard();  // nothing was written to them
  run.proceed = proceed;
}

void AnalysisRun::finish(bool ranDataEditor) {
  ended_ = true;
  for (std::size_t slot = 0; slot < arrays_.size(); ++slot)
    if (arrays_[slot]) disposeBigArray(arrays_[slot], false);
  if (spacePrepared_) {
    for (int slot = 0; slot < kSlots; ++slot)
      if (slotUsed_[static_cast<std::size_t>(slot)]) deleteWorkFiles({slot});
  }
  // Output files take the place of the old ones only when the run got through
  // and wrote them; otherwise the files of an earlier run stay as they were.
  FinishOptions options{ranDataEditor, {}};
  for (const auto& f : outputs_) {
    if (runState().proceed && f->bytesWritten() > 0)
      options.outputFiles.push_back(f.get());
    else
      f->discard();
  }
  finishAnalysis(report_, options);
}

}  // namespace zk
