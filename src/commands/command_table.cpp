#include "commands/command_table.h"

namespace qd {

std::vector<Command> commandTable() {
  std::vector<Command> table;
  addAppCommands(table);
  addSettingsCommands(table);
  return table;
}

}  // namespace qd
