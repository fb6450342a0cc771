// dorvanel-cli: the program's database work without windows, for set-up,
// scheduled and bulk imports.
#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>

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
    // Reports lay out text, which needs the fonts of a GUI application; with
    // no display the offscreen platform serves.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Dorvanel"));
        return dv::runReport(QCoreApplication::arguments().mid(2));
    }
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
