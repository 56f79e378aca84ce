// The framed title line at the top of every analysis screen and the main menu.
#pragma once
#include <string>

namespace zk {

// Title by currentAnalysis: "PRINCIPAL COMPONENTS ANALYSIS " ... "Z E L K".
std::string titleBoxText(int analysis);
// Clears the screen, draws the three-line title frame, makes screen lines
// 5..25 the working window (cleared), with the package subtitle under the
// box for the main menu and the program defaults.
void showTitleBox();

}  // namespace zk
