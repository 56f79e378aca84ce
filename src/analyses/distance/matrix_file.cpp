/*
 * Writes the distance analysis's matrix file. emitMatrixFile counts the objects not left out, then
 * builds the header line, the label lines and one line per row of the chosen layout, passing each
 * to a write callback and stopping as soon as it returns false. writeMatrixFile supplies a
 * callback that writes to the open file, checks the result and returns runState().proceed, so a
 * failed write ends the output.
 */
#include "analyses/distance/matrix_file.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "data/data_reader.h"
#include "platform/files.h"
#include "report/report.h"
#include "tui/io_check.h"

namespace zk {

namespace {

constexpr std::string_view kLineEnd = "\n";
constexpr size_t kTitleKept = 68;

bool upperHalf(int format) {
  return format == static_cast<int>(MatrixFormat::UpperNoDiagonal) ||
         format == static_cast<int>(MatrixFormat::UpperWithDiagonal);
}

// Appends formatReal(value, width, decimals).
void appendEntry(std::string& out, double value, int width, int decimals) {
  out += formatReal(value, width, decimals);
}

}  // namespace

void emitMatrixFile(const MatrixFileContent& content, int format, int width, int decimals,
                    const std::function<bool(std::string_view)>& write) {
  const int n = content.objects;
  // Without flags nothing is left out, so kept equals n.
  const auto leftOut = [&](int c) { return content.flags && content.flags->isFlagged(c); };
  int kept = 0;
  for (int c = 1; c <= n; ++c)
    if (!leftOut(c)) ++kept;

  const CoefficientTexts& texts = coefficientTexts(content.kind);
  std::string text = "*L " + formatInteger(kept) + " ";
  text += isSimilarity(content.kind) ? "SIM " : "DIS ";
  text += content.title.substr(0, std::min(content.title.size(), kTitleKept));
  text += texts.fileTag;
  text += kLineEnd;
  if (!write(text)) return;

  text.clear();
  // lineLimit counts every object, left out or not: with 10 objects and object 8 left out, the
  // break comes after label 9, then the limit is 16.
  int lineLimit = 8;
  for (int c = 1; c <= n; ++c) {
    if (leftOut(c)) continue;
    if (content.labels && static_cast<size_t>(c) <= content.labels->size())
      text += (*content.labels)[static_cast<size_t>(c - 1)];
    else
      text += ' ';
    text += ' ';
    if (c >= lineLimit) {
      text += kLineEnd;
      lineLimit += 8;
    }
  }
  text += kLineEnd;
  if (!write(text)) return;

  const IndexRange rows = matrixFormatRows(format, n);
  for (int i = rows.first; i <= rows.last; ++i) {
    text.clear();
    const IndexRange columns = matrixFormatColumns(format, n, i);
    // A left-out row writes no entries but still gets its line end and indentation below.
    for (int j = columns.first; j <= columns.last && !leftOut(i); ++j) {
      if (leftOut(j)) continue;
      appendEntry(text, content.element(i, j), width, decimals);
      text += ' ';
    }
    text += kLineEnd;
    // Upper-half layouts put i * W blanks after each row's line end; a negative width adds none.
    if (upperHalf(format))
      text.append(static_cast<size_t>(i) * static_cast<size_t>(std::max(width, 0)), ' ');
    if (!write(text)) return;
  }
}

void writeMatrixFile(platform::OutputFile& file, const MatrixFileContent& content) {
  const Settings& st = settings();
  showStatus("WRITING MATRIX TO DISK...");
  emitMatrixFile(content, st.matrixFormat, st.resultsColumnWidth, st.resultsDecimals,
                 [&file](std::string_view bytes) {
                   checkIo(file.write(bytes));
                   // Returning proceed makes emitMatrixFile stop once a write error has cleared
                   // it.
                   return runState().proceed;
                 });
}

}  // namespace zk
