#include "plotter/parameters.h"

#include <gtest/gtest.h>

namespace klados {
namespace {

TEST(PlotParameters, StartsAsHpglPlotterWithPrinterEPresetButNoPrinter) {
  PlotParameters p = defaultParameters();
  EXPECT_EQ(p.device, PlotDevice::Hpgl);
  EXPECT_FALSE(p.printerSelected);
  EXPECT_EQ(p.printer, PrinterType::E);
  // "PR" E overwrote the plotter's units and area.
  EXPECT_DOUBLE_EQ(p.xUnits, 47.245);
  EXPECT_DOUBLE_EQ(p.yUnits, 28.346);
  EXPECT_DOUBLE_EQ(p.xSize, 19);
  EXPECT_EQ(p.yAlign, 'A');
}

}  // namespace
}  // namespace klados
