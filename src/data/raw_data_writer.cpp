/*
 * Builds a raw data file in memory and passes it in pieces to a write callback: the header line,
 * the label block, then one piece per kept row. writeRawData ties the callback to the output file
 * through checkIo and stops once proceed is cleared. Blank labels are renamed in the data set
 * itself, and long ones are cut to what a reader keeps.
 */
#include "data/raw_data_writer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "store/big_array.h"
#include "tui/io_check.h"

namespace zk {

namespace {

constexpr char kLineEnd = '\n';
// A value this close to its truncated part prints as a whole number: 3.000000000001 prints as 3,
// while 3.0001 keeps D decimals.
constexpr double kWholeTolerance = 1E-11;

bool isBlank(std::string_view label) {
  return std::all_of(label.begin(), label.end(), [](char c) { return c == ' '; });
}

// The label as written: blank labels get their generated name (kept in the
// table too), long ones are cut to what a reader keeps.
const std::string& writtenLabel(std::string& label, const char* prefix, int number) {
  if (isBlank(label)) label = numberedLabel(prefix, number);
  if (label.size() > static_cast<size_t>(kMaxLabelLength)) label.resize(kMaxLabelLength);
  return label;
}

std::string& labelAt(std::vector<std::string>& labels, int number) {
  // Grows the label table with blank entries when it is shorter than the number asked for, so rows
  // or columns beyond it still get generated names instead of an out-of-range index.
  if (labels.size() < static_cast<size_t>(number)) labels.resize(static_cast<size_t>(number), " ");
  return labels[static_cast<size_t>(number - 1)];
}

}  // namespace

RawDataLayout rawDataLayoutFromSettings() {
  const Settings& st = settings();
  return RawDataLayout{st.pageWidth, st.dataColumnWidth, st.dataDecimals};
}

std::string rawDataValueText(double value, const RawDataLayout& layout) {
  const double whole = std::trunc(value);
  if (std::fabs(value - whole) < kWholeTolerance) return formatReal(whole, layout.columnWidth, 0);
  return formatReal(value, layout.columnWidth, layout.decimals);
}

void emitRawData(DataSet& data, const RawDataRowSource& row, const DropFlags* dropped,
                 const RawDataLayout& layout, const std::function<bool(std::string_view)>& write,
                 const std::function<void(int row)>& progress) {
  const DropFlags none;
  const DropFlags& drop = dropped ? *dropped : none;
  const int rows = std::max(data.rows, 0);
  const int columns = std::max(data.columns, 0);
  // hasLabels is overwritten from column label 1 alone, so the header's designator always matches
  // whether a label block follows.
  data.hasLabels = !data.columnLabels.empty() && !isBlank(data.columnLabels.front());

  std::string text = data.hasLabels ? "*L " : "* ";
  text += formatInteger(drop.rowsKept(rows));
  text += ' ';
  text += formatInteger(drop.columnsKept(columns));
  text += ' ';
  text += data.title;
  text += kLineEnd;
  if (!write(text)) return;

  if (data.hasLabels) {
    // Each label takes nine characters, eight plus the blank; with P = 80 that is 8 labels per
    // line.
    const int labelsPerLine = std::max(layout.pageWidth / 9, 1);
    text.clear();
    for (int j = 1; j <= columns; ++j) {
      if (drop.columnDropped(j)) continue;
      text += writtenLabel(labelAt(data.columnLabels, j), "COL", j);
      text += ' ';
      if (j % labelsPerLine == 0) text += kLineEnd;
    }
    text += kLineEnd;
    if (!write(text)) return;
  }

  const int valuesPerLine =
      std::max(layout.pageWidth / (layout.columnWidth + 1) - (data.hasLabels ? 1 : 0), 1);
  std::vector<double> values(static_cast<size_t>(columns));
  for (int i = 1; i <= rows; ++i) {
    if (drop.rowDropped(i)) continue;
    if (progress) progress(i);
    if (columns > 0) row(i, values);
    text.clear();
    if (data.hasLabels) {
      const std::string& label = writtenLabel(labelAt(data.rowLabels, i), "ROW", i);
      text += label;
      // writtenLabel never leaves more than 8 characters, so this subtraction cannot wrap.
      text.append(static_cast<size_t>(kMaxLabelLength) - label.size(), ' ');
      text += ' ';
    }
    for (int j = 1; j <= columns; ++j) {
      if (drop.columnDropped(j)) continue;
      text += rawDataValueText(values[static_cast<size_t>(j - 1)], layout);
      text += ' ';
      if (j % valuesPerLine == 0) text += kLineEnd;
    }
    text += kLineEnd;
    if (!write(text)) return;
  }
}

void writeRawData(platform::OutputFile& file, DataSet& data, BigArray& values,
                  const DropFlags* dropped) {
  auto& s = platform::screen();
  // The cursor is saved once, so each row's progress message overwrites the previous one in place.
  const int x0 = s.whereX(), y0 = s.whereY();
  emitRawData(
      data, [&values](int i, std::span<double> out) { getRow(values, i, 1, out); }, dropped,
      rawDataLayoutFromSettings(),
      [&file](std::string_view bytes) {
        checkIo(file.write(bytes));
        return runState().proceed;
      },
      [&](int i) {
        s.gotoXY(x0, y0);
        std::string number = formatInteger(i);
        if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
        s.write("Row " + number);
      });
}

}  // namespace zk
