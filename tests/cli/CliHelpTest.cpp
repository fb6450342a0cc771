// --help, --version, the manual page and the completion script, all made
// from the verb table: they must agree with each other and with the verbs.
#include "Version.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

namespace {

// Exit code, or -1 when the process did not exit normally, with stdout and stderr decoded as
// UTF-8.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    // Input is written only when given. Closing the write channel either way lets a program that
    // reads stdin, such as bash -s, see end of input.
    if (!input.isEmpty()) {
        p.write(input);
    }
    p.closeWriteChannel();
    // A timeout fails the check but still returns whatever was read.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

Outcome cli(const QStringList &args) { return run(QStringLiteral(DORVANEL_CLI), args); }

// The verbs and their options as --help lists them.
struct Listed {
    QStringList commands;
    QSet<QString> options;
};

// Parses the help layout. A verb line starts with two spaces and "dorvanel-cli ", and an option
// line starts with six spaces and "--". So "  dorvanel-cli import --db FILE" yields the command
// import, and "      --db FILE" yields the option --db.
Listed listed(const QString &help)
{
    Listed l;
    static const QRegularExpression command(QStringLiteral("^  dorvanel-cli ([a-z-]+) "),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression option(QStringLiteral("^      (--[a-z-]+)"), QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(help); it.hasNext();)
        l.commands << it.next().captured(1);
    for (auto it = option.globalMatch(help); it.hasNext();)
        l.options << it.next().captured(1);
    return l;
}

// Man pages write a literal hyphen as \-, so "create-db" becomes create\-db before it is searched
// for in the page.
QString roffEscaped(QString text) { return text.replace(u'-', QStringLiteral("\\-")); }

TEST(CliHelp, VersionAndHelpAnswerOnStdoutWithStatusZero)
{
    const Outcome version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    // Version output is one line on stdout: the program name, then the file version, then the
    // release date in parentheses.
    EXPECT_EQ(version.out, QStringLiteral("dorvanel-cli %1 (%2)\n").arg(QLatin1String(kFileVersion),
                                                                         QLatin1String(kReleaseDate)));
    EXPECT_TRUE(version.err.isEmpty()) << qPrintable(version.err);

    const Outcome help = cli({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.isEmpty()) << qPrintable(help.err);
    const Listed l = listed(help.out);
    EXPECT_TRUE(l.commands.contains(QStringLiteral("create-db"))) << qPrintable(help.out);
    EXPECT_TRUE(l.commands.contains(QStringLiteral("import"))) << qPrintable(help.out);
    EXPECT_TRUE(l.options.contains(QStringLiteral("--db"))) << qPrintable(help.out);
    EXPECT_TRUE(help.out.contains(QStringLiteral("Exit status:"))) << qPrintable(help.out);
}

TEST(CliHelp, ACommandsHelpIsItsPartOfTheFullHelpAndRunsNothing)
{
    const Outcome full = cli({QStringLiteral("--help")});
    for (const QString &command : listed(full.out).commands) {
        const Outcome one = cli({command, QStringLiteral("--help")});
        EXPECT_EQ(one.status, 0) << qPrintable(command);
        EXPECT_TRUE(one.out.startsWith(QStringLiteral("  dorvanel-cli ") + command + u' ')) << qPrintable(one.out);
        // Each verb's own help must appear verbatim inside the full help and list only that verb.
        EXPECT_TRUE(full.out.contains(one.out)) << qPrintable(one.out);
        EXPECT_EQ(listed(one.out).commands, QStringList{command});
    }
}

TEST(CliHelp, NoOrAnUnknownCommandIsAUsageError)
{
    // No arguments, an unknown verb, and --help given before a verb each count as misuse. Each
    // gives status 2, nothing on stdout, and a usage text on stderr that names the import verb.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("frobnicate")},
                                    QStringList{QStringLiteral("--help"), QStringLiteral("import")}}) {
        const Outcome r = cli(args);
        EXPECT_EQ(r.status, 2) << qPrintable(args.join(u' '));
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("usage:"))) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("dorvanel-cli import "))) << qPrintable(r.err);
    }
}

TEST(CliHelp, ManualPageHasEveryCommandOptionAndExitStatus)
{
    const Outcome man = cli({QStringLiteral("--man")});
    ASSERT_EQ(man.status, 0);
    const QString &page = man.out;
    // The title line carries the release date, the same one --version shows.
    EXPECT_TRUE(page.startsWith(QStringLiteral(".TH DORVANEL\\-CLI 1 \"%1\"").arg(QLatin1String(kReleaseDate))))
        << qPrintable(page.left(80));
    for (const char *section : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS"})
        EXPECT_TRUE(page.contains(QStringLiteral("\n.SH %1\n").arg(QLatin1String(section)))) << section;

    const Listed l = listed(cli({QStringLiteral("--help")}).out);
    // Cuts out the body of one section: the text after its heading, up to the next .SH.
    const QString commands = page.section(QStringLiteral(".SH COMMANDS"), 1).section(QStringLiteral(".SH "), 0, 0);
    const QString exits = page.section(QStringLiteral(".SH EXIT STATUS"), 1).section(QStringLiteral(".SH "), 0, 0);
    for (const QString &c : l.commands) {
        EXPECT_TRUE(commands.contains(QStringLiteral(".TP\n\\fB%1\\fR ").arg(roffEscaped(c)))) << qPrintable(c);
        // Each verb needs a bold entry in COMMANDS, and an entry in EXIT STATUS whose text begins
        // with status 0.
        EXPECT_TRUE(exits.contains(QStringLiteral(".TP\n\\fB%1\\fR\n.br\n0 ").arg(roffEscaped(c)))) << qPrintable(c);
    }
    for (const QString &o : l.options)
        EXPECT_TRUE(commands.contains(QStringLiteral(".TP\n\\fB") + roffEscaped(o))) << qPrintable(o);

    // Every request is one this page means to use, and no text line can be
    // taken for one.
    static const QSet<QString> requests{QStringLiteral("TH"), QStringLiteral("SH"), QStringLiteral("TP"),
                                        QStringLiteral("RS"), QStringLiteral("RE"), QStringLiteral("br")};
    // A line beginning with a dot or an apostrophe is a roff control line, so its first word must
    // be one of the allowed requests; a text line starting that way would be read as an unknown
    // request.
    for (const QString &line : page.split(u'\n')) {
        if (line.startsWith(u'.') || line.startsWith(u'\'')) {
            EXPECT_TRUE(requests.contains(line.mid(1).section(u' ', 0, 0))) << qPrintable(line);
        }
    }
}

TEST(CliHelp, ManualPageFormatsWithoutWarnings)
{
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (man.isEmpty())
        GTEST_SKIP() << "man is not installed";
    const Outcome page = cli({QStringLiteral("--man")});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dorvanel-cli.1"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page.out.toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    p.setProcessEnvironment(env);
    // --warnings makes man report formatting problems on stderr, -l takes a local file, and -P cat
    // prints the rendered text without a pager. MANWIDTH fixes the layout at 80 columns.
    p.start(man, {QStringLiteral("--warnings"), QStringLiteral("-l"), QStringLiteral("-P"), QStringLiteral("cat"), file});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(err);
    EXPECT_TRUE(err.isEmpty()) << qPrintable(err);
    // The rendered output must show the option with plain hyphens, so the escaped hyphens must
    // render as ordinary ones.
    EXPECT_TRUE(out.contains(QStringLiteral("--suppress-warnings"))) << qPrintable(out);
}

// What the completion script offers for the words typed so far (the last one
// being completed).
QStringList completions(const QString &script, const QStringList &words)
{
    // Runs the script in a fresh bash the way the shell does on Tab: COMP_WORDS holds the typed
    // words, COMP_CWORD holds the index of the last one, and _dorvanel_cli fills COMPREPLY. For
    // {"dorvanel-cli", ""}, COMP_CWORD is 1, which asks for every verb.
    QString call = script + QStringLiteral("\nCOMP_WORDS=(");
    for (const QString &w : words)
        call += u'\'' + w + QStringLiteral("' ");
    call += QStringLiteral(")\nCOMP_CWORD=%1\n_dorvanel_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n").arg(words.size() - 1);
    // --norc keeps the user's shell start-up files out, and -s reads the commands from stdin.
    const Outcome r = run(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-s")}, call.toUtf8());
    EXPECT_EQ(r.status, 0) << qPrintable(r.err);
    return r.out.split(u'\n', Qt::SkipEmptyParts);
}

TEST(CliHelp, BashCompletionOffersTheCommandsAndEachCommandsOptions)
{
    const Outcome script = cli({QStringLiteral("--bash-completion")});
    ASSERT_EQ(script.status, 0);
    const Listed l = listed(cli({QStringLiteral("--help")}).out);

    // An empty last word asks for all verbs, and each verb listed in --help must be offered.
    QStringList all = completions(script.out, {QStringLiteral("dorvanel-cli"), QString()});
    for (const QString &c : l.commands)
        EXPECT_TRUE(all.contains(c)) << qPrintable(c);
    // A prefix narrows the offer to its matches: "im" gives only import, and "--s" after import
    // gives only --suppress-warnings.
    EXPECT_EQ(completions(script.out, {QStringLiteral("dorvanel-cli"), QStringLiteral("im")}),
              QStringList{QStringLiteral("import")});
    EXPECT_EQ(completions(script.out, {QStringLiteral("dorvanel-cli"), QStringLiteral("import"), QStringLiteral("--s")}),
              QStringList{QStringLiteral("--suppress-warnings")});
    QStringList importOptions =
        completions(script.out, {QStringLiteral("dorvanel-cli"), QStringLiteral("import"), QStringLiteral("-")});
    // Sorted so the script's own order does not affect the check; the six expected are import's
    // options, --help included.
    importOptions.sort();
    EXPECT_EQ(importOptions, (QStringList{QStringLiteral("--again"), QStringLiteral("--db"), QStringLiteral("--help"),
                                          QStringLiteral("--keep"), QStringLiteral("--suppress-warnings"),
                                          QStringLiteral("--wait")}));
}

} // namespace

} // namespace dv
