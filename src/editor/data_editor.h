// The spreadsheet data editor: the data set on a full screen of cells, where
// values and labels are typed, edited and saved as a raw data file.
#pragma once
#include "data/data_set.h"
#include "store/big_array.h"

namespace zk {

// Edits `data` and its `values` (rows and columns from 1) on the whole
// screen, growing up to `maxRows` x `maxColumns`; saves to inputFileName().
// Returns when the user quits or `proceed` became false. On return `data`
// holds the edited matrix.
void runDataEditor(DataSet& data, BigArray& values, int maxRows, int maxColumns);

}  // namespace zk
