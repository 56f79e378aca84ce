#include "tui/line_editor.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/screen.h"
#include "tui_fixture.h"

namespace zk {
namespace {

using namespace platform::keys;

// The editor as the data editor's EDIT line uses it: a field that ends at a
// column of its own, Esc ending the edit, and no F1 or F3.
class LineEditorField : public testing::TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    platform::screen().fullWindow();
    platform::screen().clearWindow();
  }
  LineEnd edit(std::string& text, std::initializer_list<platform::Key> ks) {
    platform::screen().writeAt(1, 25, "EDIT> ");
    keys(ks);
    LineEditorOptions o;
    o.capacity = 128;
    o.x = 7;
    o.y = 25;
    o.rightEdge = 39;
    o.helpKey = false;
    o.recallKey = false;
    o.escapeEnds = true;
    o.promptStyle = false;
    return editText(text, o);
  }
};

TEST_F(LineEditorField, EndsOnEnterOrEscapeAndIgnoresTheHelpAndRecallKeys) {
  lastInputStem() = "/data/DUNE";
  std::string text = "12.5";
  EXPECT_EQ(edit(text, {F1, F3, Backspace, ch('7'), Enter}), LineEnd::Enter);
  EXPECT_EQ(text, "12.7");
  EXPECT_EQ(row(20), "");  // no help lines were drawn
  EXPECT_EQ(edit(text, {ch('9'), Esc}), LineEnd::Escape);
  EXPECT_EQ(text, "12.79");  // the caller decides what an escape keeps
}

TEST_F(LineEditorField, ALongTextScrollsWithinTheFieldAndLeavesTheRestOfTheRow) {
  platform::screen().writeAt(41, 25, "MESSAGE");
  std::string text(60, 'x');
  EXPECT_EQ(edit(text, {ch('y'), Enter}), LineEnd::Enter);
  const std::string shown = platform::screen().rowText(25);
  EXPECT_EQ(shown.substr(0, 6), "EDIT> ");
  // The end of the text and the cursor behind it stay inside columns 7-39.
  EXPECT_EQ(shown.substr(6, 33), std::string(31, 'x') + "y ");
  EXPECT_EQ(shown.substr(40, 7), "MESSAGE");
}

}  // namespace
}  // namespace zk
