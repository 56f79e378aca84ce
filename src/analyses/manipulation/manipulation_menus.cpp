/*
 * Builds the data-manipulation options menu, the conversion pick-one menu and the paged toggle
 * list that flags rows or columns for dropping. The options live in a function-local static that
 * the menu's text and action lambdas read and write, so a toggle takes effect immediately.
 * conversionKind survives from run to run until resetManipulationDefaults. chooseDropped draws the
 * frame once, then steps through the labels a page at a time, and DropList draws the labels and
 * flips the caller's flags in place.
 */
#include "analyses/manipulation/manipulation_menus.h"

#include <algorithm>

#include "core/settings.h"
#include "platform/screen.h"
#include "tui/browser.h"
#include "tui/colours.h"
#include "tui/help_pages.h"
#include "tui/prompts.h"

namespace zk {

namespace {

namespace sc = platform::scan;

// Item n of the menu's own items (E, F, T, C, D, Z).
int itemHelp(int n) { return helpPageOf(HelpMenu::DataManipulation, n); }

// The pointer-to-member lets one builder serve both drop flags: the text lambda reads the flag and
// the action lambda inverts it.
DefaultsItem optionFlagItem(char letter, const char* label, bool ManipulationOptions::*flag,
                            int helpItem) {
  return DefaultsItem{letter,
                      label,
                      [flag] { return yesNoText(manipulationOptions().*flag); },
                      [flag] {
                        bool& f = manipulationOptions().*flag;
                        f = !f;
                      },
                      itemHelp(helpItem),
                      false};
}

AnalyticalDefaults makeManipulationDefaults() {
  AnalyticalDefaults d;
  d.title = "Data Manipulation";
  d.top = 10;
  d.left = 13;
  d.minWidth = 55;
  d.minHeight = 13;
  d.printedOutputItem = false;
  d.quitText = "Q - Quit to Main Menu";
  d.runText = "R - Run";
  d.runOpensReport = false;
  // The only item with a null text function, so it shows no "Default:" value; its action just
  // marks the run as an editing run.
  d.items.push_back(DefaultsItem{'E', "Enter/Edit Data", nullptr,
                                 [] { manipulationOptions().editing = true; }, itemHelp(1), true});
  d.items.push_back(DefaultsItem{'F', "Transform Data",
                                 [] { return transformText(settings().transform); },
                                 chooseTransformation, itemHelp(2), false});
  d.items.push_back(flagDefaultsItem('T', "Transpose Data", &Settings::transposeData, itemHelp(3)));
  d.items.push_back(
      DefaultsItem{'C', "Convert Data",
                   [] { return std::string(conversionText(manipulationOptions().conversionKind)); },
                   chooseConversion, itemHelp(4), false});
  d.items.push_back(
      optionFlagItem('D', "Drop Rows or Columns", &ManipulationOptions::dropRowsOrColumns, 5));
  d.items.push_back(
      optionFlagItem('Z', "Drop 'Zero' elements", &ManipulationOptions::dropZeroElements, 6));
  return d;
}

constexpr int kListRows = 16;    // labels to a column
constexpr int kListColumns = 8;  // columns to a page
constexpr int kCellWidth = 9;    // a label and a blank
constexpr int kListLeft = 4;     // screen column of the first label
constexpr int kListTop = 8;      // screen row of the first label
// 16 x 8 = 128 labels to a page.
constexpr int kPageSize = kListRows * kListColumns;

// The toggle list's screen: the frame, the hint, and the labels of a page.
class DropList {
 public:
  DropList(const std::vector<std::string>& labels, std::vector<bool>& flags)
      : labels_(labels), flags_(flags) {}

  void frame(const std::string& title) {
    const Settings& st = settings();
    drawBox(2, 6, 80, 24, st.menuFrameColor, st.menuTextColor, st.menuBackgroundColor, title,
            kFrameMenu, false);
    setNormal(st.errorColor, st.backgroundColor);
    platform::screen().writeAt(2, 5,
                               " Move w/ arrows, toggle w/ space, finish w/ RETURN, ESC to abort");
    setNormal(st.menuTextColor, st.menuBackgroundColor);
  }

  // The labels first .. first + count - 1 as a page; all plain but `current`.
  void showPage(int first, int count, int current) {
    auto& s = platform::screen();
    const Settings& st = settings();
    setNormal(st.menuTextColor, st.menuBackgroundColor);
    s.setWindow(3, 7, 79, 23);
    s.clearWindow();
    s.fullWindow();
    for (int k = 1; k <= count; ++k) show(first, k, k == current);
  }

  // Label k of the page that starts at label `first`.
  void show(int first, int k, bool current) {
    auto& s = platform::screen();
    const Settings& st = settings();
    // Label numbers are 1-based across all pages, so flag index - 1 belongs to label index.
    const int index = first + k - 1;  // 1-based label number
    const bool flagged = flags_[static_cast<size_t>(index - 1)];
    if (current || flagged)
      setReverse(st.menuTextColor, st.menuBackgroundColor);
    else
      setNormal(st.menuTextColor, st.menuBackgroundColor);
    s.setBlink(current);
    // A label beyond the list prints blank. Longer labels are cut, and shorter ones are padded to
    // kMaxLabelLength, so the previous text is fully overwritten.
    std::string text = static_cast<size_t>(index) <= labels_.size()
                           ? labels_[static_cast<size_t>(index - 1)].substr(0, kMaxLabelLength)
                           : std::string();
    text.resize(kMaxLabelLength, ' ');
    // Labels fill a column top to bottom: k = 17 gives column 1, row 0, which is screen x 4 + 9 =
    // 13, y 8.
    const int col = (k - 1) / kListRows, row = (k - 1) % kListRows;
    s.writeAt(kListLeft + col * kCellWidth, kListTop + row, text);
    s.setBlink(false);
    setNormal(st.menuTextColor, st.menuBackgroundColor);
  }

  void toggle(int first, int k) {
    // first + k - 2 is the 0-based flag index of label k on the page starting at first.
    const auto at = static_cast<size_t>(first + k - 2);
    flags_[at] = !flags_[at];
  }

 private:
  const std::vector<std::string>& labels_;
  std::vector<bool>& flags_;
};

}  // namespace

ManipulationOptions& manipulationOptions() {
  static ManipulationOptions options;
  return options;
}

AnalyticalDefaults& manipulationDefaults() {
  static AnalyticalDefaults defaults = makeManipulationDefaults();
  return defaults;
}

void resetManipulationDefaults() {
  manipulationDefaults() = makeManipulationDefaults();
  manipulationOptions() = ManipulationOptions{};
}

// The enum's value is used as the item number, so the enum must list the kinds in the menu's
// order, 1 to 6.
Menu conversionMenu() {
  Menu m = pickOneMenu({11, 27, 0, 8, 4, "Choose Conversion", false},
                       {"N - No Conversion", "P - Percentage", "R - Proportion", "B - Binary",
                        "O - Octave Class Scale", "T - Range Through"});
  m.selected = static_cast<int>(manipulationOptions().conversionKind);
  return m;
}

void chooseConversion() {
  Menu m = conversionMenu();
  const int r = pickOne(m);
  // The item number is cast straight to the enum, relying on the same ordering.
  if (r >= 1 && r <= 6) manipulationOptions().conversionKind = static_cast<ConversionKind>(r);
}

bool chooseDropped(const std::string& title, const std::vector<std::string>& labels, int count,
                   std::vector<bool>& flags) {
  // Flags are grown with false entries up to count and never shrunk.
  if (flags.size() < static_cast<size_t>(std::max(count, 0)))
    flags.resize(static_cast<size_t>(std::max(count, 0)), false);
  hideCursor();
  DropList list(labels, flags);
  list.frame(title);
  // With count 300, pages start at labels 1, 129 and 257, and the last page holds 44. With count 0
  // the loop never runs and the result is false.
  for (int first = 1; first <= count; first += kPageSize) {
    const int n = std::min(kPageSize, count - first + 1);
    int current = 1;
    list.showPage(first, n, current);
    for (bool pageDone = false; !pageDone;) {
      const platform::Key k = readKey();
      click();
      // Esc leaves at once; the toggles already made stay in flags.
      if (k == platform::keys::Esc) return true;
      if (k == platform::keys::Enter) {
        pageDone = true;
      } else if (k == platform::keys::Space) {
        list.toggle(first, current);
        // Redrawn as current, and reversed anyway because of the blink and highlight.
        list.show(first, current, true);
      } else if (k.extended() && (k.scan == sc::Up || k.scan == sc::Down || k.scan == sc::Left ||
                                  k.scan == sc::Right || k.scan == sc::Home || k.scan == sc::End ||
                                  k.scan == sc::PgUp || k.scan == sc::PgDn)) {
        // browserMove is given the column height and the page's label count, so movement stays
        // within the page. The old label is redrawn first, reversed only if flagged, then the new
        // one is highlighted.
        const int next = browserMove(current, k, kListRows, n);
        list.show(first, current, false);
        current = next;
        list.show(first, current, true);
      } else {
        beep();
      }
    }
  }
  // False means every page was finished with Enter.
  return false;
}

}  // namespace zk
