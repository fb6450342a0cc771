#pragma once

#include <QStringList>

#include <vector>

namespace dv {

// One option of a verb: how it is written ("--db PATH") and what it does.
struct CliOption {
    const char *spelling;
    const char *description;
};

// One exit status of a verb and when it is returned.
struct CliExit {
    int status;
    const char *meaning;
};

// One verb of dorvanel-cli: its name, its synopsis (the arguments after the
// name), one line saying what it does, its entry point (takes the arguments
// after the name, returns the process exit status), then its options and
// exit statuses. The usage text, --help, the manual page and the shell
// completion are all made from this table; options and exits may be left
// out of an entry, but then the manual page cannot tell them.
struct CliCommand {
    const char *name;
    const char *synopsis;
    const char *summary;
    int (*run)(const QStringList &args);
    std::vector<CliOption> options{};
    std::vector<CliExit> exits{};
};

// Every verb, in the order --help lists them.
const std::vector<CliCommand> &cliCommands();

int runCreateDb(const QStringList &args);
int runImport(const QStringList &args);
int runDecodeRecord(const QStringList &args);
int runClear(const QStringList &args);
// Needs a QGuiApplication (fonts); main makes one for this verb.
int runReport(const QStringList &args);
int runExport(const QStringList &args);
// With --pdf it needs a QGuiApplication too.
int runSummary(const QStringList &args);
int runCopyDb(const QStringList &args);

} // namespace dv
