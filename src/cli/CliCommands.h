#pragma once

#include <QStringList>

#include <vector>

namespace dv {

// One verb of dorvanel-cli: its name, its synopsis (the arguments after the
// name), one line saying what it does, and its entry point, which takes the
// arguments after the name and returns the process exit status. The usage
// text, --help and the manual page are all made from this table.
struct CliCommand {
    const char *name;
    const char *synopsis;
    const char *summary;
    int (*run)(const QStringList &args);
};

// Every verb, in the order --help lists them.
const std::vector<CliCommand> &cliCommands();

int runCreateDb(const QStringList &args);
int runImport(const QStringList &args);
int runDecodeRecord(const QStringList &args);
int runClear(const QStringList &args);
// Needs a QGuiApplication (fonts); main makes one for this verb.
int runReport(const QStringList &args);

} // namespace dv
