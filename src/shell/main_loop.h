// ZELKSHAR from its first instruction to its last: start-up, the title
// screen, the main menu loop with its dispatch, and the shut-down.
#pragma once
#include <string>

#include "tui/menu.h"

namespace zk {

// The operation behind a main-menu item (1..10). Items without an operation
// return straight to the menu. Set by the program's main before runZelkshar.
using MenuAction = void (*)();
void setMenuAction(int item, MenuAction action);
// Shows the help page of main-menu item n (F1 at the main menu).
using HelpAction = void (*)(int item);
void setMainHelpAction(HelpAction action);
// Connects F1 everywhere to the help pages of ZELK.HLP: the title screen,
// the main menu and, through the option menus' hook, every other menu.
void installHelp();

// The main menu record, kept for the whole run.
Menu& mainMenu();
void buildMainMenu(Menu& menu);

// Start-up steps 2..11 (everything before the title screen) on the current
// screen; returns after the memory check and the work-file names.
void startUp();
// The title screen: banner, the two lines, wait for a key (F1: information pages).
void showTitleScreen();
// One pass of the main loop; returns the menu's result.
int mainLoopPass();
// The curtain wipe and "Exiting ZELK..."; ends the program with exit code 0.
[[noreturn]] void shutDown();

// The whole program with the real terminal; returns the exit code.
int runZelkshar();

}  // namespace zk
