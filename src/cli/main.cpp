// dorvanel-cli: the program's database work without windows, for set-up,
// scheduled and bulk imports.
#include "cli/CliCommands.h"
#include "cli/CliTexts.h"
#include "core/ProgramInfo.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int usage()
{
    const char *lead = "usage:";
    for (const dv::CliCommand &c : dv::cliCommands()) {
        std::fprintf(stderr, "%-6s dorvanel-cli %s %s\n", lead, c.name, c.synopsis);
        lead = "";
    }
    std::fputs("       dorvanel-cli [COMMAND] --help | --version\n", stderr);
    return 2;
}

int print(const std::string &text)
{
    std::fputs(text.c_str(), stdout);
    return 0;
}

// The verbs that lay out a report: report, and summary writing a PDF.
bool needsFonts(int argc, char **argv)
{
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--help") == 0))
        return false;
    if (std::strcmp(argv[1], "report") == 0)
        return true;
    if (std::strcmp(argv[1], "summary") != 0)
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Reports lay out text, which needs the fonts of a GUI application; with
    // no display the offscreen platform serves.
    if (needsFonts(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Dorvanel"));
        const QStringList args = QCoreApplication::arguments().mid(2);
        return std::strcmp(argv[1], "report") == 0 ? dv::runReport(args) : dv::runSummary(args);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Dorvanel"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (args.isEmpty()) {
        // --man and --bash-completion make the installed manual page and
        // completion script at build time.
        if (command == QLatin1String("--help"))
            return print(dv::cliHelp());
        if (command == QLatin1String("--version"))
            return print(dv::versionLine("dorvanel-cli"));
        if (command == QLatin1String("--man"))
            return print(dv::cliManPage());
        if (command == QLatin1String("--bash-completion"))
            return print(dv::cliBashCompletion());
    }
    for (const dv::CliCommand &c : dv::cliCommands()) {
        if (command == QLatin1String(c.name)) {
            if (args == QStringList{QStringLiteral("--help")})
                return print(dv::cliCommandHelp(c));
            return c.run(args);
        }
    }
    return usage();
}
