// libFuzzer harness: the data reader on a raw data file (analysis kinds that
// read raw data) or a similarity or distance matrix file, with the header,
// the interactive fallback answered by Enter, and the body read into the
// matrix store as an analysis would. The first byte picks the kind, the
// transposition and the matrix layout.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/data_reader.h"
#include "data/data_set.h"
#include "fuzz_data_file.h"
#include "report/report.h"
#include "store/big_array.h"
#include "store/work_space.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const std::string path = fuzz::memoryFile(data + 1, size - 1);
  fuzz::freshState();
  zk::Settings& st = zk::settings();
  const bool matrix = (control & 1) != 0;
  zk::runState().currentAnalysis = matrix ? zk::analysis::Cluster : zk::analysis::Diversity;
  st.transposeData = !matrix && (control & 2) != 0;
  st.matrixFormat = static_cast<uint8_t>(1 + (control >> 2) % 6);
  st.printData = (control & 0x80) != 0;
  st.recomputeDerived();
  if (zk::inputFile().open(path) != 0) return 0;
  zk::Report report;
  report.open(zk::makeNullSink());
  try {
    zk::DataSet d;
    zk::parseDataHeader(d, &report);
    if (zk::runState().proceed) {
      const zk::PageGeometry g = zk::computePageGeometry(d.rows, d.columns, st.transposeData);
      const zk::StoreLimitCheck limits = zk::checkStoreLimits(zk::runState().currentAnalysis, g);
      // Within the store's limits, and small enough to keep the runs fast:
      // a printed table of 350 x 350 values takes seconds under the
      // sanitizers (echoed line by line to the screen), so printing runs are
      // kept smaller.
      const int64_t pageLimit = st.printData ? 36 : 400;
      if (limits.fits && int64_t{g.pagesDown} * g.pagesAcross <= pageLimit) {
        zk::fitsInMemory = true;
        zk::BigArrayHandle a;
        const int down = matrix ? g.maxPages : g.pagesDown;
        const int across = matrix ? g.maxPages : g.pagesAcross;
        zk::createBigArray(a, "unused.tmp", g.pageSide, g.pageSide, down, across, zk::kRealSize,
                           int64_t{1} << 30);
        if (matrix)
          zk::readMatrixData(d, *a, report);
        else
          zk::readRawData(d, *a, nullptr, &report);
      }
    }
  } catch (const platform::HeadlessKeysExhausted&) {
    // A prompt asked for more answers than were queued: the input ends here.
  }
  report.closeQuietly();
  if (zk::inputFile().isOpen()) (void)zk::inputFile().close();
  return 0;
}
