// dorvanel-cli report: the report selection's Print without windows; the
// report goes straight to a PDF, every box the form would show is a line on
// stdout.
#include "cli/CliCommands.h"
#include "cli/CliSession.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "report/ReportPdf.h"
#include "report/ReportRunner.h"
#include "settings/L3Registry.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace dv {

namespace {

const char *const kUsage =
    "usage: dorvanel-cli report [--db PATH] (--download N | --all) [--from yyyy/MM/dd --to yyyy/MM/dd]\n"
    "                           --pdf OUT.pdf [--template-dir DIR]\n";

int usage(const char *why)
{
    // Prints the reason, then the synopsis, on standard error. Status 2 marks a command-line
    // mistake, and runReport also returns it when the database cannot be opened.
    std::fprintf(stderr, "dorvanel-cli report: %s\n%s", why, kUsage);
    return 2;
}

void complain(const QString &text)
{
    std::fprintf(stderr, "dorvanel-cli report: %s\n", text.toLocal8Bit().constData());
}

// Filled by parse. fromGiven and toGiven record whether each date was set, because a default QDate
// is invalid and the two dates must come as a pair.
struct Options {
    QString dbPath;
    QString download;
    bool all = false;
    QDate from;
    QDate to;
    bool fromGiven = false;
    bool toGiven = false;
    QString pdf;
    QString templateDir;
};

const char *parse(const QStringList &args, Options &o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Advances the loop index it shares with the for loop, so the option's value is consumed
        // and not read again as an option; a missing or empty value fails.
        auto value = [&](QString &out) {
            if (++i >= args.size() || args[i].isEmpty())
                return false;
            out = args[i];
            return true;
        };
        auto date = [&](QDate &out) {
            QString text;
            if (!value(text))
                return false;
            // A text not in yyyy/MM/dd form, or a day that does not exist such as 2024/02/30,
            // gives an invalid date and so a failure.
            out = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
            return out.isValid();
        };
        if (a == QLatin1String("--db")) {
            if (!value(o.dbPath))
                return "--db needs a database file";
        } else if (a == QLatin1String("--download")) {
            bool ok = false;
            // The comma operator converts only to check that the text is an integer; the text
            // itself, not the number, is what is kept.
            if (!value(o.download) || (o.download.toInt(&ok), !ok))
                return "--download needs a download number";
        } else if (a == QLatin1String("--all")) {
            o.all = true;
        } else if (a == QLatin1String("--from")) {
            if (!date(o.from))
                return "--from needs a date yyyy/MM/dd";
            o.fromGiven = true;
        } else if (a == QLatin1String("--to")) {
            if (!date(o.to))
                return "--to needs a date yyyy/MM/dd";
            o.toGiven = true;
        } else if (a == QLatin1String("--pdf")) {
            if (!value(o.pdf))
                return "--pdf needs an output file";
        } else if (a == QLatin1String("--template-dir")) {
            if (!value(o.templateDir))
                return "--template-dir needs a folder";
        } else {
            return "unknown argument";
        }
    }
    // True when both or neither were given: --all with --download 7 gives true == true, and no
    // option at all gives false == false; only exactly one of them passes.
    if (o.all == !o.download.isEmpty())
        return "give either --download N or --all";
    if (o.fromGiven != o.toGiven)
        return "--from and --to go together";
    if (o.pdf.isEmpty())
        return "--pdf OUT.pdf is required";
    // An empty string means success; runReport tests only its first character.
    return "";
}

} // namespace

int runReport(const QStringList &args)
{
    Options o;
    if (const char *why = parse(args, o); *why)
        return usage(why);

    CliSession session(stdout);
    tInfo &info = session.info;
    TdmDataBase &db = session.db;
    try {
        const QString path = cliDatabaseLocation(info, o.dbPath);
        db.OpenDBConnection(path);
    } catch (const dv::Error &e) {
        complain(e.message());
        return 2;
    }

    ReportChoice choice;
    choice.grouping = o.all ? 1 : 0;
    // Both dates are copied even when absent; noDateRange carries whether a range was given, and
    // parse has already ensured that --from and --to come together, so testing one is enough.
    choice.noDateRange = !o.fromGiven;
    choice.from = o.from.startOfDay();
    choice.to = o.to.startOfDay();
    choice.downloadId = o.download;
    // Without --template-dir the runner is given the executable's own folder.
    const QString templateDir = o.templateDir.isEmpty() ? QCoreApplication::applicationDirPath() : o.templateDir;
    ReportRunner runner(db, session.prompter, templateDir);
    try {
        std::unique_ptr<PreparedReport> report = runner.run(choice);
        if (!report) {
            // A null report means nothing was produced; the runner's notice has its carriage
            // returns turned into spaces so it stays one line, and the status is 1.
            complain(QStringLiteral("nothing printed: ") + QString(runner.lastNotice()).replace(u'\r', u' '));
            return 1;
        }
        writeReportPdf(report->report, o.pdf);
        std::fprintf(stdout, "%s: %d page(s)\n", o.pdf.toLocal8Bit().constData(), report->report.totalPages());
        return 0;
    } catch (const dv::Error &e) {
        // Errors here name their error class before the message, unlike the database-open failure
        // above.
        complain(e.className() + QStringLiteral(": ") + e.message());
    }
    return 1;
}

} // namespace dv
