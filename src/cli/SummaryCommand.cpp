// dorvanel-cli summary: loads and tonnes per unit and production day or
// shift, as aligned text on stdout, as a CSV file or as the production
// report's PDF.
#include "cli/CliCommands.h"
#include "cli/CliSession.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "db/ShiftRule.h"
#include "export/ProductionTable.h"
#include "report/ReportPdf.h"
#include "report/ReportRunner.h"
#include "settings/L3Registry.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <cstdio>
#include <optional>

namespace dv {

namespace {

// Shared by every usage message; it lists the options parse accepts, with --csv and --pdf shown as
// alternatives.
const char *kSynopsis = "--from yyyy/MM/dd --to yyyy/MM/dd [--db PATH] [--unit SERIAL] [--by day|shift] "
                        "[--shifts HH:mm[,HH:mm...]] [--csv OUT | --pdf OUT] [--template-dir DIR]";

int usage(const QString &why)
{
    // Status 2, as in the report verb, marks a command-line mistake; runSummary also uses it for
    // an unusable shift setting.
    std::fprintf(stderr, "dorvanel-cli summary: %s\nusage: dorvanel-cli summary %s\n", why.toLocal8Bit().constData(),
                 kSynopsis);
    return 2;
}

struct Options {
    // Empty strings mean not given; from and to are optional so that a missing date can be told
    // apart from a given one.
    QString dbPath, unit, csv, pdf, shifts, templateDir;
    std::optional<QDate> from, to;
    bool byShift = false;
};

// Empty text when the arguments are fine, else what is wrong with them.
QString parse(const QStringList &args, Options &o)
{
    // Every option here takes a value; a name outside this list is rejected whether written as
    // --name value or --name=value.
    static const QStringList valued{QStringLiteral("--db"),  QStringLiteral("--from"),   QStringLiteral("--to"),
                                    QStringLiteral("--unit"), QStringLiteral("--by"),    QStringLiteral("--shifts"),
                                    QStringLiteral("--csv"), QStringLiteral("--pdf"),
                                    QStringLiteral("--template-dir")};
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        const qsizetype eq = name.indexOf(u'=');
        // The --name=value form: --by=shift splits into --by and shift. The value may be empty, as
        // in --csv=, and is checked below.
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        } else if (valued.contains(name)) {
            if (++i >= args.size())
                return name + QStringLiteral(" needs a value");
            // The next argument is taken as the value whatever it looks like, so --db --unit makes
            // --unit the database path.
            value = args[i];
        } else {
            return QStringLiteral("unknown argument '") + name + u'\'';
        }
        // Reached only through the = form, because the other branch already required a listed
        // name; --size=3 ends here.
        if (!valued.contains(name))
            return QStringLiteral("unknown option '") + name + u'\'';
        if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            const std::optional<QDate> day = parseCliDay(value);
            if (!day)
                return u'\'' + value + QStringLiteral("' is not a date of the form yyyy/MM/dd");
            (name == QLatin1String("--from") ? o.from : o.to) = day;
        } else if (name == QLatin1String("--by")) {
            // Checked before the empty test below, so --by= gets this message rather than needs a
            // value.
            if (value != QLatin1String("day") && value != QLatin1String("shift"))
                return QStringLiteral("--by takes day or shift, not '") + value + u'\'';
            o.byShift = value == QLatin1String("shift");
        } else if (value.isEmpty()) {
            return name + QStringLiteral(" needs a value");
        } else if (name == QLatin1String("--db")) {
            o.dbPath = value;
        } else if (name == QLatin1String("--unit")) {
            o.unit = value;
        } else if (name == QLatin1String("--shifts")) {
            o.shifts = value;
        } else if (name == QLatin1String("--csv")) {
            o.csv = value;
        } else if (name == QLatin1String("--pdf")) {
            o.pdf = value;
        } else {
            // Only --template-dir is left, because every other listed name has its own branch.
            o.templateDir = value;
        }
    }
    if (!o.from)
        return QStringLiteral("--from is missing");
    if (!o.to)
        return QStringLiteral("--to is missing");
    if (!o.csv.isEmpty() && !o.pdf.isEmpty())
        return QStringLiteral("--csv and --pdf exclude each other");
    // A bad --shifts becomes a usage error before the database is opened; runSummary parses the
    // text again to get the rule itself.
    if (!o.shifts.isEmpty()) {
        QString why;
        if (!ShiftRule::parse(o.shifts, &why))
            return QStringLiteral("--shifts: ") + why;
    }
    return {};
}

// The production report of the rows into the PDF, as the report verb writes
// its reports: a missing or broken template is a line, and no file.
int writePdf(TdmDataBase &db, Prompter &prompter, const Options &o, const ProductionQuery &query,
             const std::vector<ProductionRow> &rows)
{
    // The same template folder rule as the report verb: the executable's folder unless
    // --template-dir is given.
    const QString templateDir = o.templateDir.isEmpty() ? QCoreApplication::applicationDirPath() : o.templateDir;
    ReportRunner runner(db, prompter, templateDir);
    try {
        std::unique_ptr<PreparedReport> report = runner.ProductionReport(query, rows);
        if (!report) {
            cliComplain(QStringLiteral("nothing printed: ") + QString(runner.lastNotice()).replace(u'\r', u' '));
            return 1;
        }
        writeReportPdf(report->report, o.pdf);
        std::fprintf(stdout, "%s: %d page(s)\n", o.pdf.toLocal8Bit().constData(), report->report.totalPages());
        return 0;
    } catch (const dv::Error &e) {
        cliComplain(e.message());
    }
    return 1;
}

} // namespace

int runSummary(const QStringList &args)
{
    Options o;
    if (const QString why = parse(args, o); !why.isEmpty())
        return usage(why);
    CliSession session(stdout);
    tInfo &info = session.info;

    ProductionQuery query;
    query.from = *o.from;
    query.to = *o.to;
    query.unit = o.unit;
    query.byShift = o.byShift;
    // The shift starts come from --shifts, else from the settings, and are parsed even when
    // grouping by day; a bad setting is reported as a usage error with status 2.
    const QString shiftText = o.shifts.isEmpty() ? info.shiftStarts() : o.shifts;
    QString why;
    const std::optional<ShiftRule> rule = ShiftRule::parse(shiftText, &why);
    if (!rule)
        return usage(QStringLiteral("the setting \"Shift Starts\" is not usable: ") + why);
    query.shifts = *rule;

    TdmDataBase &db = session.db;
    // Status 2 for a database that cannot be opened.
    if (!session.open(o.dbPath))
        return 2;
    std::vector<ProductionRow> rows;
    try {
        rows = withTotals(db.ProductionSummary(query));
    } catch (const dv::Error &e) {
        cliComplain(e.message());
        return 1;
    }
    // An empty result is told on standard output rather than as an error, yet still gives status
    // 1.
    if (rows.empty()) {
        std::fprintf(stdout, "No loads from %s to %s.\n", qPrintable(o.from->toString(QStringLiteral("yyyy/MM/dd"))),
                     qPrintable(o.to->toString(QStringLiteral("yyyy/MM/dd"))));
        return 1;
    }
    // CSV is checked before PDF, and parse ensures at most one of them is set; plain aligned text
    // on standard output is the default.
    if (!o.csv.isEmpty()) {
        if (!writeProductionCsv(o.csv, rows, &why)) {
            cliComplain(why);
            return 1;
        }
        return 0;
    }
    if (!o.pdf.isEmpty())
        return writePdf(db, session.prompter, o, query, rows);
    const QByteArray text = productionText(rows).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return 0;
}

} // namespace dv
