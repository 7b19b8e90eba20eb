/*
 * Gathers every page command by letting each module append its entries in turn; the Router indexes
 * the returned list by name.
 */
#include "commands/command_table.h"

namespace qd {

std::vector<Command> commandTable() {
  std::vector<Command> table;
  addAppCommands(table);
  addSettingsCommands(table);
  addCookieCommands(table);
  addHistoryCommands(table);
  addUpdateCommands(table);
  addWorkspaceCommands(table);
  addEnvironmentCommands(table);
  addVariableCommands(table);
  addExportCommands(table);
  addSendCommands(table);
  addImportCommands(table);
  return table;
}

}  // namespace qd
