/*
 * Exercises the export subcommand, as CSV and as a workbook, against both engines, on a database
 * filled by the import subcommand. Imported builds that database from two units' logs over four
 * days and adds an equipment description holding a comma, a quote and a line break. Its expected()
 * rebuilds in SQL the rows an export should hold, in event-time order and with the load at two
 * decimals. Tests read the outputs back through dvtest::readCsv and dvtest::readWorkbook, skipping
 * when python3 is missing, and compare field by field. The last two tests check status 2 for usage
 * errors and status 1 with a message when nothing matches or the path is blocked, with no file
 * written in either case.
 */
#include "support/ExportProbe.h"
#include "support/FixtureLog.h"

#include "support/Engine.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

using fixture::Rec;

namespace {

struct CliResult {
    int status = -1;
    QByteArray out;
    QString err;
};

CliResult cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVANEL_CLI), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CliResult r;
    // An abnormal exit becomes -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Stdout is kept as raw bytes so it can be compared byte for byte with the file, minus its
    // byte-order mark.
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

CliResult exportRun(const QString &db, const QStringList &args)
{
    return cli(QStringList{QStringLiteral("export"), QStringLiteral("--db"), db} + args);
}

// A database filled by the import from two units' log files over three days;
// the first unit's register description holds a comma, a quote and a line break.
struct Imported {
    // The order of declaration matters: fresh and dir come before db and out, which are
    // initialised from them.
    dvtest::FreshDb fresh;
    QTemporaryDir dir;
    QString db = fresh.location();
    QString out = dir.path() + QStringLiteral("/out");

    explicit Imported(dvtest::Engine engine) : fresh(engine)
    {
        QDir().mkpath(out);
        const QString logs = dir.path() + QStringLiteral("/EXCAVATOR/");
        // Unit 0457's first load at 23:59:59 on the 14th and unit 0458's first at midnight on the
        // 15th put events on both sides of a day boundary.
        const QString a = dvtest::writeFile(logs + QStringLiteral("EXLOG0457_1.exs"),
            fixture::file({Rec{}.on(fixture::date(14, 3, 24)).at(23, 59, 59).load(1, 1250),
                           Rec{}.on(fixture::date(15, 3, 24)).at(0, 0, 0).load(2, 980),
                           Rec{}.on(fixture::date(16, 3, 24)).at(6, 0, 0).load(3, 1500)}));
        const QString b = dvtest::writeFile(logs + QStringLiteral("EXLOG0458_1.exs"),
            fixture::file({Rec{}.on(fixture::date(15, 3, 24)).at(0, 0, 0).load(11, 700),
                           Rec{}.on(fixture::date(15, 3, 24)).at(12, 30, 0).load(12, 25),
                           Rec{}.on(fixture::date(17, 3, 24)).at(0, 0, 1).load(13, 3000)}));
        const CliResult r = cli({QStringLiteral("import"), QStringLiteral("--db"), db, QStringLiteral("--keep"), a, b});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // The description is added after the import and joins to unit 0457 through SerialNumber =
        // CraneID.
        dvtest::sqlRows(db, {QStringLiteral("INSERT INTO EquipmentTable (SerialNumber, Description) "
                                            "VALUES ('0457', 'North, \"big\"\npit')")});
    }
    QString file(const char *name) const { return out + u'/' + QLatin1String(name); }
    // Hidden files and folders are listed too, so any leftover temporary file or stray folder
    // makes a comparison fail.
    QStringList written() const { return QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); }

    // The loads as the database holds them, in event time order, formatted as exported.
    QList<QStringList> expected(const QString &where = QString()) const
    {
        QList<QStringList> rows;
        // where is pasted between the joins and the ORDER BY, so callers pass a whole WHERE clause
        // using aliases e and d, or nothing. Ties on event time fall back to download, then the
        // column dvtest::insertionOrder names.
        for (const QVariantList &r : dvtest::sqlRows(db, {QStringLiteral(
                 "SELECT d.CraneID, coalesce(q.Description, ''), e.DownLoad, %1,"
                 " %2, e.PeakSpeed, e.ErrorCode, e.ErrorStr"
                 " FROM EventTable e JOIN DownloadReqTable d ON d.DownLoad = e.DownLoad"
                 " LEFT JOIN EquipmentTable q ON q.SerialNumber = d.CraneID ")
                 .arg(dvtest::secondsText(db, QStringLiteral("d.DateTime")),
                      dvtest::secondsText(db, QStringLiteral("e.DateTime")))
                 + where + QStringLiteral(" ORDER BY e.DateTime, e.DownLoad, e.")
                 + dvtest::insertionOrder(db, QStringLiteral("EventTable"))})) {
            QStringList fields;
            for (const QVariant &v : r)
                fields << v.toString();
            // Column 5 is PeakSpeed, the exported load, shown with two decimals: for example 12.5
            // becomes "12.50".
            fields[5] = QString::number(r[5].toDouble(), 'f', 2);
            rows << fields;
        }
        return rows;
    }
    int count(const QString &where) const
    {
        // where must use the alias e, as in the clauses the tests build.
        return dvtest::sqlRows(db, {QStringLiteral("SELECT count(*) FROM EventTable e ") + where})[0][0].toInt();
    }
};

// Eight columns, in the same order as the eight fields selected in expected().
const QStringList kHeader{"Serial Number", "Unit Description", "Download", "Download Time",
                          "Event Time", "Load (t)", "Machine", "Load ID"};

class ExportCli : public dvtest::EngineTest {};

TEST_P(ExportCli, csvReadBackByACsvParserMatchesTheDatabaseFieldByField)
{
    if (!dvtest::havePython())
        GTEST_SKIP() << "python3 is missing";
    Imported w(engine());
    const CliResult r = exportRun(w.db, {QStringLiteral("--all"), QStringLiteral("--csv"), w.file("all.csv")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    const QList<QStringList> rows = dvtest::readCsv(w.file("all.csv"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), kHeader);
    const QList<QStringList> expected = w.expected();
    // Six events, three per unit.
    ASSERT_EQ(expected.size(), 6);
    EXPECT_EQ(rows.mid(1), expected);
    // Row 1 is the earliest event, unit 0457 at 23:59:59 on 14 March. Its description must come
    // back whole through CSV quoting.
    EXPECT_EQ(rows[1][1], QStringLiteral("North, \"big\"\npit"));
    EXPECT_EQ(rows[1][4], QStringLiteral("2024-03-14T23:59:59"));

    // A file carries a byte-order mark; standard output the same bytes without it.
    const QByteArray file = dvtest::readFile(w.file("all.csv"));
    // EF BB BF is the UTF-8 byte-order mark.
    EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"));
    const CliResult toStdout = exportRun(w.db, {QStringLiteral("--all"), QStringLiteral("--csv"), QStringLiteral("-")});
    EXPECT_EQ(toStdout.status, 0) << toStdout.err.toStdString();
    // mid(3) drops the three mark bytes; everything after them must match exactly.
    EXPECT_EQ(toStdout.out, file.mid(3));
}

TEST_P(ExportCli, eachScopeExportsTheRowsTheDatabaseHoldsForIt)
{
    if (!dvtest::havePython())
        GTEST_SKIP() << "python3 is missing";
    Imported w(engine());
    // The day-of-timestamp expression for this engine, used to build the date-range filters.
    const QString day = dvtest::dayOf(w.db, QStringLiteral("e.DateTime"));
    const struct {
        QStringList args;
        QString where;
    } cases[] = {
        {{"--download", "1"}, "WHERE e.DownLoad = 1"},
        {{"--download", "2"}, "WHERE e.DownLoad = 2"},
        {{"--from", "2024/03/15", "--to", "2024/03/15"}, "WHERE " + day + " BETWEEN '2024-03-15' AND '2024-03-15'"},
        {{"--from", "2024/03/14", "--to", "2024/03/16"}, "WHERE " + day + " BETWEEN '2024-03-14' AND '2024-03-16'"},
        {{"--all"}, ""},
    };
    for (const auto &c : cases) {
        const QString path = w.file("scope.csv");
        const CliResult r = exportRun(w.db, c.args + QStringList{QStringLiteral("--csv"), path});
        EXPECT_EQ(r.status, 0) << c.args.join(u' ').toStdString() << r.err.toStdString();
        const QList<QStringList> rows = dvtest::readCsv(path);
        EXPECT_EQ(rows.size() - 1, w.count(c.where)) << c.args.join(u' ').toStdString();
        EXPECT_EQ(rows.mid(1), w.expected(c.where)) << c.args.join(u' ').toStdString();
    }
    // This guards the single-day case against passing on empty data. The 15th holds three events:
    // 0457 at midnight, and 0458 at midnight and 12:30.
    EXPECT_EQ(w.count("WHERE " + day + " BETWEEN '2024-03-15' AND '2024-03-15'"), 3);
}

QJsonObject cellOf(const QJsonObject &sheet, int row, const char *col)
{
    // Row 0 is the header, so row i + 1 matches expected[i].
    return sheet[QStringLiteral("rows")].toArray()[row].toObject()[QLatin1String(col)].toObject();
}

// Days since 1899-12-30, the workbook's date numbers.
double serialDate(const QString &isoText)
{
    // Worked example: 1900-01-01T12:00:00 is 2 days after the base, plus half a day, giving 2.5.
    const QDateTime dt = QDateTime::fromString(isoText, Qt::ISODate);
    return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

TEST_P(ExportCli, aWorkbookHoldsRealDatesNumbersAndTextSerials)
{
    if (!dvtest::havePython())
        GTEST_SKIP() << "python3 is missing";
    Imported w(engine());
    // The range 14 to 17 March covers all six events, so the unfiltered expected() applies.
    const CliResult r = exportRun(w.db, {QStringLiteral("--from"), QStringLiteral("2024/03/14"), QStringLiteral("--to"),
                                   QStringLiteral("2024/03/17"), QStringLiteral("--xlsx"), w.file("loads.xlsx")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Only the workbook is left in the folder, with no temporary or side file.
    EXPECT_EQ(w.written(), QStringList{"loads.xlsx"});

    const QJsonArray sheets = dvtest::readWorkbook(w.file("loads.xlsx"))[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject loads = sheets[0].toObject();
    EXPECT_EQ(loads[QStringLiteral("name")].toString(), QStringLiteral("Loads"));
    EXPECT_EQ(sheets[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Totals"));
    EXPECT_EQ(loads[QStringLiteral("frozenRows")].toInt(), 1);
    const QList<QStringList> expected = w.expected();
    const QJsonArray rows = loads[QStringLiteral("rows")].toArray();
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList &e = expected[i];
        const int row = i + 1;
        // Serial, Machine and Load ID cells must not be numeric, so values such as "0457" keep
        // their leading zero.
        for (const char *col : {"A", "G", "H"})
            EXPECT_NE(cellOf(loads, row, col)[QStringLiteral("t")].toString(), QStringLiteral("n")) << row << col;
        EXPECT_EQ(cellOf(loads, row, "A")[QStringLiteral("v")].toString(), e[0]); // "0457" keeps its zero
        EXPECT_EQ(cellOf(loads, row, "C")[QStringLiteral("t")].toString(), QStringLiteral("n"));
        EXPECT_EQ(cellOf(loads, row, "C")[QStringLiteral("v")].toString(), e[2]);
        for (const auto &[col, text] : {std::pair{"D", e[3]}, std::pair{"E", e[4]}}) {
            const QJsonObject c = cellOf(loads, row, col);
            EXPECT_EQ(c[QStringLiteral("t")].toString(), QStringLiteral("n"));
            EXPECT_EQ(c[QStringLiteral("fmt")].toString(), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
            // A tolerance of 1e-6 days is under a tenth of a second, so each timestamp must match
            // to the second.
            EXPECT_NEAR(c[QStringLiteral("v")].toString().toDouble(), serialDate(text), 1e-6) << text.toStdString();
        }
        const QJsonObject load = cellOf(loads, row, "F");
        EXPECT_EQ(load[QStringLiteral("t")].toString(), QStringLiteral("n"));
        EXPECT_EQ(load[QStringLiteral("fmt")].toString(), QStringLiteral("0.00"));
        EXPECT_EQ(QString::number(load[QStringLiteral("v")].toString().toDouble(), 'f', 2), e[5]);
        EXPECT_EQ(cellOf(loads, row, "H")[QStringLiteral("v")].toString(), e[7]);
    }
    EXPECT_EQ(cellOf(loads, 1, "A")[QStringLiteral("v")].toString(), QStringLiteral("0457"));
}

TEST_P(ExportCli, usageErrorsGiveStatus2AndWriteNothing)
{
    Imported w(engine());
    const QString csv = w.file("x.csv");
    // The cases are: no scope; two scopes; no output; two outputs; --from or --to alone; an
    // impossible 30 February; a dashed date; a non-numeric or missing download; a workbook to
    // stdout; and an unknown option.
    const QStringList cases[] = {
        {"--csv", csv},
        {"--all", "--download", "1", "--csv", csv},
        {"--all"},
        {"--all", "--csv", csv, "--xlsx", w.file("x.xlsx")},
        {"--from", "2024/03/14", "--csv", csv},
        {"--to", "2024/03/14", "--csv", csv},
        {"--from", "2024/02/30", "--to", "2024/03/14", "--csv", csv},
        {"--from", "2024-03-14", "--to", "2024/03/14", "--csv", csv},
        {"--download", "seven", "--csv", csv},
        {"--download", "--csv", csv},
        {"--all", "--xlsx", "-"},
        {"--all", "--csv", csv, "--bogus"},
    };
    for (const QStringList &args : cases) {
        const CliResult r = exportRun(w.db, args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: dorvanel-cli export"))) << r.err.toStdString();
    }
    // A database that does not exist is also status 2, and the message must name the file.
    const CliResult noDb = exportRun(w.dir.path() + QStringLiteral("/absent.db"), {QStringLiteral("--all"), QStringLiteral("--csv"), csv});
    EXPECT_EQ(noDb.status, 2);
    EXPECT_TRUE(noDb.err.contains(QStringLiteral("absent.db"))) << noDb.err.toStdString();
    // No usage error may leave anything in the output folder.
    EXPECT_TRUE(w.written().isEmpty()) << w.written().join(u' ').toStdString();
}

TEST_P(ExportCli, nothingToExportOrNowhereToWriteGivesStatus1WithAMessage)
{
    Imported w(engine());
    // A folder named like the workbook target stands in the way of writing it.
    QDir(w.out).mkdir(QStringLiteral("taken.xlsx"));
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"--download", "9", "--csv", w.file("a.csv")}, "Nothing to export: download 9 holds no loads or does not exist."},
        {{"--from", "2024/03/18", "--to", "2024/03/20", "--xlsx", w.file("a.xlsx")},
         "Nothing to export: no loads from 2024/03/18 to 2024/03/20."},
        {{"--from", "2024/03/20", "--to", "2024/03/14", "--csv", w.file("a.csv")},
         "Nothing to export: no loads from 2024/03/20 to 2024/03/14."},
        {{"--all", "--csv", w.file("missing/a.csv")}, "does not exist."},
        {{"--all", "--xlsx", w.file("taken.xlsx")}, "a folder of that name is in the way."},
    };
    for (const auto &c : cases) {
        const CliResult r = exportRun(w.db, c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        // A failed export writes nothing to stdout either.
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Only the blocking folder made above remains.
    EXPECT_EQ(w.written(), QStringList{"taken.xlsx"});
}

INSTANTIATE_TEST_SUITE_P(Engines, ExportCli, dvtest::bothEngines(), dvtest::engineName);

} // namespace

} // namespace dv
