#include "analyses/distance/matrix_file.h"

#include <algorithm>
#include <string>

#include "data/data_reader.h"
#include "platform/files.h"
#include "report/number_format.h"
#include "report/report.h"
#include "shell/io_check.h"
#include "shell/run_state.h"
#include "shell/settings.h"

namespace zk {

namespace {

constexpr std::string_view kLineEnd = "\n";
constexpr size_t kTitleKept = 68;

bool upperHalf(int format) {
  return format == static_cast<int>(MatrixFormat::UpperNoDiagonal) ||
         format == static_cast<int>(MatrixFormat::UpperWithDiagonal);
}

}  // namespace

void emitMatrixFile(const MatrixFileContent& content, int format, int width, int decimals,
                    const std::function<bool(std::string_view)>& write) {
  const int n = content.objects;
  const auto leftOut = [&](int c) { return content.flags && content.flags->isFlagged(c); };
  int kept = 0;
  for (int c = 1; c <= n; ++c)
    if (!leftOut(c)) ++kept;

  const CoefficientTexts& texts = coefficientTexts(content.kind);
  std::string header = "*L " + formatInteger(kept) + " ";
  header += isSimilarity(content.kind) ? "SIM " : "DIS ";
  header += content.title.substr(0, std::min(content.title.size(), kTitleKept));
  header += texts.fileTag;
  header += kLineEnd;
  if (!write(header)) return;

  int lineLimit = 8;
  for (int c = 1; c <= n; ++c) {
    if (leftOut(c)) continue;
    std::string label = content.labels && static_cast<size_t>(c) <= content.labels->size()
                            ? (*content.labels)[static_cast<size_t>(c - 1)]
                            : std::string(" ");
    label += ' ';
    if (!write(label)) return;
    if (c >= lineLimit) {
      if (!write(kLineEnd)) return;
      lineLimit += 8;
    }
  }
  if (!write(kLineEnd)) return;

  const IndexRange rows = matrixFormatRows(format, n);
  for (int i = rows.first; i <= rows.last; ++i) {
    const bool rowLeftOut = leftOut(i);
    const IndexRange columns = matrixFormatColumns(format, n, i);
    for (int j = columns.first; j <= columns.last && !rowLeftOut; ++j) {
      if (leftOut(j)) continue;
      std::string entry = formatReal(content.element(i, j), width, decimals);
      entry += ' ';
      if (!write(entry)) return;
    }
    if (!write(kLineEnd)) return;
    if (upperHalf(format) && !write(std::string(static_cast<size_t>(i * std::max(width, 0)), ' ')))
      return;
  }
}

void writeMatrixFile(platform::OutputFile& file, const MatrixFileContent& content) {
  const Settings& st = settings();
  showStatus("WRITING MATRIX TO DISK...");
  emitMatrixFile(content, st.matrixFormat, st.resultsColumnWidth, st.resultsDecimals,
                 [&file](std::string_view bytes) {
                   checkIo(file.write(bytes));
                   return runState().proceed;
                 });
}

}  // namespace zk
