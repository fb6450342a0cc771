// dorvanel-cli: the program's database work without windows, for set-up,
// scheduled and bulk imports.
#include "cli/CliCommands.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    const char *lead = "usage:";
    for (const dv::CliCommand &c : dv::cliCommands()) {
        std::fprintf(stderr, "%-6s dorvanel-cli %s %s\n", lead, c.name, c.synopsis);
        lead = "";
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dorvanel"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    for (const dv::CliCommand &c : dv::cliCommands())
        if (command == QLatin1String(c.name))
            return c.run(args);
    return usage();
}
