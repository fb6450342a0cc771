#pragma once

#include "cli/CliCommands.h"

#include <string>

namespace dv {

// Texts made from the verb table, so none of them can fall behind it.

// dorvanel-cli --help: every command with its options and exit statuses.
std::string cliHelp();
// dorvanel-cli COMMAND --help.
std::string cliCommandHelp(const CliCommand &command);
// The manual page dorvanel-cli(1), as roff (dorvanel-cli --man).
std::string cliManPage();
// A bash completion script for the commands and their options
// (dorvanel-cli --bash-completion).
std::string cliBashCompletion();

// "--db" of "--db PATH" or "--db=PATH".
std::string optionName(const CliOption &option);

} // namespace dv
