/*
 * Checks the Big Array error texts and the error sink. I/O codes map to fixed messages, and
 * unknown codes are right-aligned to a fixed width after the colon. Each error code has its own
 * message, with a fallback for other values. The sink starts as the screen handler, can be
 * replaced, and returns to the screen handler when given nullptr.
 */
#include "store/big_array_error.h"

#include <gtest/gtest.h>

namespace {

using zk::BigArrayError;

TEST(BigArrayErrorText, IoLineUsesTheIoTableWithTheShortWriteFault) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {2, "File not found"},
      {5, "File access denied, file may be read-only"},
      {101, "Disk write error, disk may be full"},
      {159, "Printer out of paper"},
      {160, "Device write fault"},  // no "(probably printer)" on this screen
      {162, "Hardware failure"},
      {7, "Unknown I/O error:    7"},
      {999, "Unknown I/O error:  999"},
  };
  for (const Case& c : cases) EXPECT_EQ(zk::bigArrayIoText(c.code), c.text) << c.code;
}

TEST(BigArrayErrorText, EveryCodeHasItsOwnMessage) {
  EXPECT_EQ(zk::bigArrayErrorMessage(BigArrayError::TooFewSlots),
            "Insufficient paragraphs allocated for RAM storage.");
  EXPECT_EQ(zk::bigArrayErrorMessage(BigArrayError::IndexRead),
            "Could not read page index from Big Array disk file.");
  // A value that is not one of the named codes gets the generic message.
  EXPECT_EQ(zk::bigArrayErrorMessage(static_cast<BigArrayError>(99)), "Unknown Big Array error.");
}

TEST(BigArrayErrorText, DefaultSinkIsTheScreen) {
  EXPECT_EQ(zk::bigArrayErrorSink(), &zk::showBigArrayErrorOnScreen);
  zk::setBigArrayErrorSink([](BigArrayError, int) {});
  EXPECT_NE(zk::bigArrayErrorSink(), &zk::showBigArrayErrorOnScreen);
  // Setting nullptr restores the screen handler, so this test leaves the process-wide sink as it
  // found it.
  zk::setBigArrayErrorSink(nullptr);
  EXPECT_EQ(zk::bigArrayErrorSink(), &zk::showBigArrayErrorOnScreen);
}

}  // namespace
