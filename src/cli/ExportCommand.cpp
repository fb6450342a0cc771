// dorvanel-cli export: the loads of one download, of a range of days or of
// the whole database, to a CSV file (or standard output) or a workbook.
#include "cli/CliCommands.h"
#include "cli/CliSession.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "export/LoadExport.h"
#include "settings/L3Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace dv {

namespace {

// This synopsis is repeated after every argument error that usage reports.
constexpr const char *kSynopsis =
    "[--db PATH] (--download N | --from yyyy/MM/dd --to yyyy/MM/dd | --all) (--csv OUT | --xlsx OUT)";

int usage(const QString &why)
{
    std::fprintf(stderr, "dorvanel-cli export: %s\nusage: dorvanel-cli export %s\n", why.toLocal8Bit().constData(),
                 kSynopsis);
    return 2;
}

// scopes and outputs count how many scope and output options were given, so parse can demand
// exactly one of each. from and to are kept as text until every argument has been read.
struct Options {
    QString dbPath;
    int scopes = 0;
    ExportScope scope;
    QString from, to;
    int outputs = 0;
    ExportFormat format = ExportFormat::Csv;
    QString out;
};

// Uses the strict yyyy/MM/dd format; any other text yields an invalid QDate.
QDate day(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
}

// Empty when the arguments are fine, else what is wrong with them.
QString parse(const QStringList &args, Options &o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument and moves i past it. A missing or empty next argument fails, so
        // "--csv" at the end, or followed by an empty string, is refused.
        auto value = [&](QString &into) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return false;
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("--db")) {
            if (!value(o.dbPath))
                return QStringLiteral("--db needs a database file");
        } else if (a == QLatin1String("--download")) {
            QString n;
            if (!value(n))
                return QStringLiteral("--download needs a download number");
            bool ok = false;
            // Text toLongLong cannot read, such as "12a", is refused right after the scope is
            // built, so that scope never leaves parse.
            o.scope = ExportScope::ofDownload(n.toLongLong(&ok));
            if (!ok)
                return QStringLiteral("--download: \"%1\" is not a download number").arg(n);
            ++o.scopes;
        } else if (a == QLatin1String("--from")) {
            if (!value(o.from))
                return QStringLiteral("--from needs a date yyyy/MM/dd");
        } else if (a == QLatin1String("--to")) {
            if (!value(o.to))
                return QStringLiteral("--to needs a date yyyy/MM/dd");
        } else if (a == QLatin1String("--all")) {
            o.scope = ExportScope::all();
            ++o.scopes;
        } else if (a == QLatin1String("--csv") || a == QLatin1String("--xlsx")) {
            if (!value(o.out))
                return a + QStringLiteral(" needs an output file");
            // The last of --csv and --xlsx sets both format and out. Giving two of them is caught
            // by the outputs count.
            o.format = a == QLatin1String("--csv") ? ExportFormat::Csv : ExportFormat::Xlsx;
            ++o.outputs;
        } else {
            return QStringLiteral("unknown argument \"%1\"").arg(a);
        }
    }
    // --from and --to count as one scope only together. They are checked after the loop, so their
    // order does not matter. For example, "--from A --to B --all" gives scopes 2 and is refused.
    if (!o.from.isEmpty() || !o.to.isEmpty()) {
        if (o.from.isEmpty() || o.to.isEmpty())
            return QStringLiteral("--from and --to go together");
        const QDate from = day(o.from);
        const QDate to = day(o.to);
        if (!from.isValid())
            return QStringLiteral("--from: \"%1\" is not a date yyyy/MM/dd").arg(o.from);
        if (!to.isValid())
            return QStringLiteral("--to: \"%1\" is not a date yyyy/MM/dd").arg(o.to);
        o.scope = ExportScope::ofDays(from, to);
        ++o.scopes;
    }
    // Exactly one scope and exactly one output are required, and having none gets a different
    // message from having too many.
    if (o.scopes != 1)
        return o.scopes == 0 ? QStringLiteral("say what to export: --download, --from/--to or --all")
                             : QStringLiteral("give only one of --download, --from/--to and --all");
    if (o.outputs != 1)
        return o.outputs == 0 ? QStringLiteral("say where to write: --csv OUT or --xlsx OUT")
                              : QStringLiteral("give only one output");
    // "-" as the output means standard output, which only the CSV stream writes to.
    if (o.format == ExportFormat::Xlsx && o.out == QLatin1String("-"))
        return QStringLiteral("a workbook cannot go to standard output");
    return QString();
}

} // namespace

int runExport(const QStringList &args)
{
    Options o;
    if (const QString why = parse(args, o); !why.isEmpty())
        return usage(why);

    // Boxes go to stderr here because stdout may carry the CSV itself.
    CliSession session(stderr);
    tInfo &info = session.info;
    TdmDataBase &db = session.db;

    try {
        const QString path = cliDatabaseLocation(info, o.dbPath);
        // A file location must already exist, so a mistyped path is reported with status 2 instead
        // of being passed to OpenDBConnection. Server URIs skip this check.
        if (!dv::isServerLocation(path) && !QFileInfo(path).isFile()) {
            cliComplain(QStringLiteral("Database Filename doesn't exist :- ") + path);
            return 2;
        }
        db.OpenDBConnection(path);
    } catch (const dv::Error &e) {
        cliComplain(e.message());
        return 2;
    }

    try {
        LoadExport exporter(db);
        ExportResult result;
        // For "-", stdout is wrapped in a QFile and the CSV is streamed into it. It is flushed
        // before returning so none stays buffered.
        if (o.out == QLatin1String("-")) {
            QFile out;
            if (!out.open(stdout, QIODevice::WriteOnly))
                throw EInOutError(QStringLiteral("Cannot write to standard output."));
            result = exporter.toCsvStream(o.scope, out);
            out.flush();
        } else {
            result = exporter.toFile(o.scope, o.format, o.out);
        }
        // When nothing matches the scope, nothingMessage gives the message and the status is 1, as
        // for a failure.
        if (result.status == ExportResult::Status::NothingToExport) {
            cliComplain(LoadExport::nothingMessage(o.scope));
            return 1;
        }
        return 0;
    } catch (const dv::Error &e) {
        cliComplain(e.message());
    } catch (const std::exception &e) {
        cliComplain(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

} // namespace dv
