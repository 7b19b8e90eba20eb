#pragma once

#include <vector>

#include "commands/router.h"

namespace qd {

// Every command the page can call. Each module adds its own entries through its add* function.
std::vector<Command> commandTable();

void addAppCommands(std::vector<Command>& table);
void addSettingsCommands(std::vector<Command>& table);
void addCookieCommands(std::vector<Command>& table);
void addHistoryCommands(std::vector<Command>& table);
void addUpdateCommands(std::vector<Command>& table);
void addWorkspaceCommands(std::vector<Command>& table);
void addEnvironmentCommands(std::vector<Command>& table);
void addVariableCommands(std::vector<Command>& table);
void addExportCommands(std::vector<Command>& table);
void addSendCommands(std::vector<Command>& table);
void addImportCommands(std::vector<Command>& table);

}  // namespace qd
