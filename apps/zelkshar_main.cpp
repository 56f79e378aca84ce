/*
 * Starts the program either as a single analysis run from the command line or as the menu shell.
 * With any argument, control goes straight to the command-line runner and returns its code, so no
 * menu action is registered. Without arguments, each menu entry is bound to its run function
 * before the menu loop starts, so these bindings must come before runZelkshar. The defaults menu
 * is bound twice: as a menu entry and as a program hook.
 */
#include "analyses/cluster/cluster_analysis.h"
#include "analyses/distance/distance_analysis.h"
#include "analyses/diversity/diversity_analysis.h"
#include "analyses/manipulation/data_manipulation.h"
#include "analyses/ordination/correspondence_analysis.h"
#include "analyses/ordination/principal_components.h"
#include "analyses/ordination/principal_coordinates.h"
#include "cli/command_line.h"
#include "core/program_hooks.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "shell/main_loop.h"
#include "shell/program_defaults.h"
#include "tui/file_prompts.h"

// With arguments (`zelkshar distance SITES.ZKS ...`) one analysis runs without
// the screen; without, the menus start.
int main(int argc, char** argv) {
  if (argc > 1) return zk::cli::runCommandLine(argc, argv);
  // Changing directory edits the data path held in the shared settings.
  zk::setMenuAction(zk::analysis::ChangeDirectory,
                    [] { zk::enterDrivePath(zk::settings().dataPath); });
  zk::setMenuAction(zk::analysis::PrincipalCoordinates, zk::runPrincipalCoordinates);
  zk::setMenuAction(zk::analysis::Correspondence, zk::runCorrespondenceAnalysis);
  zk::setMenuAction(zk::analysis::PrincipalComponents, zk::runPrincipalComponents);
  zk::setMenuAction(zk::analysis::Distances, zk::runDistanceAnalysis);
  zk::setMenuAction(zk::analysis::Cluster, zk::runClusterAnalysis);
  zk::setMenuAction(zk::analysis::Diversity, zk::runDiversityAnalysis);
  zk::setMenuAction(zk::analysis::ProgramDefaults, zk::programDefaultsMenu);
  zk::programHooks().programDefaults = zk::programDefaultsMenu;
  zk::setMenuAction(zk::analysis::ManipulateData, zk::runDataManipulation);
  return zk::runZelkshar();
}
