#include "core/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zk {
namespace {

struct NumberCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(ReportNumber, CellsOfWidthNineWithThreeDecimals) {
  const NumberCase cases[] = {
      {2.0, 9, 3, "       2 "},  // whole numbers lose their decimals
      {3.14159, 9, 3, "   3.142 "},
      {0.0004, 9, 3, " 4.0E-04 "},          // below 10^-3: scientific
      {-1500000.5, 9, 3, "-1500000.500 "},  // the field grows, nothing is cut
      {kNotComputable, 9, 3, "******** "},
      {0.0, 9, 3, "       0 "},
      {-0.0, 9, 3, "       0 "},  // no minus sign on zero
      {-2.0, 9, 3, "      -2 "},
      {-0.0004, 9, 3, "-4.0E-04 "},
      {0.001, 9, 3, "   0.001 "},             // exactly the limit: fixed
      {0.0009996, 9, 3, " 1.0E-03 "},         // rounds up inside the scientific form
      {12.0000000000001, 9, 3, "      12 "},  // fraction below 1E-11
      {2.25, 9, 0, "       2 "},              // no decimals: fixed from 1 up
      {0.5, 9, 0, " 5.0E-01 "},               // and scientific below 1
      {1.25, 12, 2, "       1.25 "},
      {0.0000015, 11, 3, " 1.500E-06 "},  // scientific digits follow the width
      {7.5, 1, 3, "7.500 "},              // width 1: an empty field that grows
      {std::numeric_limits<double>::quiet_NaN(), 9, 3, "******** "},
      {std::numeric_limits<double>::infinity(), 6, 3, "***** "},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(reportNumberText(c.value, c.width, c.decimals), c.expected)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FormatReal, FixedAndScientificNotation) {
  const NumberCase cases[] = {
      {0.0000015, 10, -1, " 1.500E-06"},
      {1.0E-6, 7, -1, " 1.0E-06"},  // the smallest form is eight wide
      {1.0E-6, 8, -1, " 1.0E-06"},
      {1.0E-6, 17, -1, " 1.0000000000E-06"},  // ten digits at most
      {-99997, 17, -1, "-9.9997000000E+04"},
      {1.0E-6, 30, -1, "              1.0000000000E-06"},  // then padded on the left
      {9.96, 8, -1, " 1.0E+01"},                           // rounding carries into the exponent
      {0.0, 10, -1, " 0.000E+00"},
      {0.0, 2, 0, " 0"},  // the diversity error line's total
      {1.0, 2, 0, " 1"},
      {123.0, 2, 0, "123"},  // grows
      {0.6931471805599453, 11, 3, "      0.693"},
      {-0.0001, 8, 3, "  -0.000"},  // a negative value keeps its sign
      {2.5, 5, 0, "    2"},         // C rounding of the binary value: half to even
      {3.5, 5, 0, "    4"},
      {-99999, 9, 3, "-99999.000"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(formatReal(c.value, c.width, c.decimals), c.expected)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FormatReal, NeverLongerThanFortyCharacters) {
  EXPECT_EQ(formatReal(1.0, 60, 2).size(), 40u);
  // A fixed text that cannot fit in 40 characters turns scientific rather
  // than losing digits.
  EXPECT_EQ(formatReal(1.0E50, 9, 3), " 1.00E+50");
  EXPECT_EQ(formatReal(-1.0E300, 12, 0), "-1.00000E+300");
  // The report cell has no such limit: its field is as wide as the column.
  EXPECT_EQ(reportNumberText(1.5, 60, 3).size(), 60u);
}

TEST(FormatInteger, NoLeadingBlanks) {
  EXPECT_EQ(formatInteger(0), "0");
  EXPECT_EQ(formatInteger(20), "20");
  EXPECT_EQ(formatInteger(-32767), "-32767");
}

TEST(IntPower, PowersOfTenAreExact) {
  EXPECT_EQ(intPower(10.0, 0), 1.0);
  EXPECT_EQ(intPower(10.0, 3), 1000.0);
  EXPECT_EQ(intPower(10.0, -3), 0.001);
  EXPECT_EQ(intPower(10.0, -11), 1E-11);
  EXPECT_EQ(intPower(2.0, -2), 0.25);
  double a = 1, b = 2;
  exchange(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

}  // namespace
}  // namespace zk
