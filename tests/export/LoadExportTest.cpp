/*
 * Tests LoadExport, which writes each event with its download and its registered unit as CSV or as
 * an XLSX workbook, for all data, a range of days or one download. World seeds a small fleet and
 * offers three helpers: a CSV capture into memory, target paths in its folder, and a list of the
 * files left there apart from the database. The tests cover row order, number rounding and
 * quoting, day ranges, an empty scope that writes nothing, unwritable paths, a cancel that keeps
 * the old file, the byte order mark, and a workbook split over several sheets with a totals sheet.
 */
#include "export/LoadExport.h"

#include "core/Errors.h"
#include "export/CsvLoadWriter.h"
#include "support/ExportProbe.h"
#include "support/FixtureDb.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace dv {

namespace {

// Two registered units, one not in the register; ties in time between
// downloads and inside one download.
QStringList smallFleet()
{
    // The second 0457 row and the missing X9 register entry test which description is shown. The
    // events tied at 07:00 across downloads 1 and 2 test the order of equal times.
    return {
        QStringLiteral("INSERT INTO EquipmentTable VALUES ('0457', 'North pit')"),
        QStringLiteral("INSERT INTO EquipmentTable VALUES ('0457', 'second row, never shown')"),
        QStringLiteral("INSERT INTO EquipmentTable VALUES ('B2', 'Quarry \"B\", east')"),
        QStringLiteral("INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime) VALUES "
                       "(1, '0457', '2024-03-01T08:00:00.000'), (2, 'B2', '2024-03-02T09:30:15.000'), "
                       "(3, 'X9', '2024-03-06T10:00:00.000')"),
        QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) VALUES "
                       "(2, '2024-03-01T07:00:00.000', 'L-b', 'B', 3), "
                       "(1, '2024-03-01T07:00:00.000', 'L-a2', 'A', 12.345), "
                       "(1, '2024-03-01T07:00:00.000', 'L-a3', 'A', 1.5), "
                       "(1, '2024-02-29T23:59:59.999', 'before', 'A', 2), "
                       "(3, '2024-03-05T00:00:00', 'X first', 'C', NULL), "
                       "(3, '2024-03-06T00:00:00.000', 'after', 'C', 4)"),
    };
}

struct World : fixture::Db {
    // Runs the given statements, by default smallFleet, on the fixture database before any export.
    explicit World(const QStringList &statements = smallFleet()) { dvtest::sqlRows(path, statements); }
    QString csv(const ExportScope &scope)
    {
        // The CSV goes to an in-memory buffer and is read back as UTF-8, so no file is made.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        LoadExport(db).toCsvStream(scope, out);
        return QString::fromUtf8(out.data());
    }
    QString target(const QString &name) const { return dir.path() + u'/' + name; }
    // The folder's files beside the database (and its journal files).
    QStringList files() const
    {
        QStringList out = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are listed too. Names starting with events.db are dropped so that the
        // database and its journal files do not count.
        out.removeIf([](const QString &n) { return n.startsWith(QLatin1String("events.db")); });
        return out;
    }
};

QStringList loadIds(const QString &csv)
{
    QStringList ids;
    // mid(1) skips the header line. The last comma section of each row is its Load ID.
    for (const QString &line : csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1))
        ids << line.section(u',', -1);
    return ids;
}

TEST(LoadExport, csvRowsComeInEventTimeOrderWithTheirUnitAndDownload)
{
    World w;
    // Rows follow event time, and tied times follow download. 12.345 is written as 12.35, and a
    // NULL load gives an empty cell. Fractions of seconds are cut off. X9 has no register entry,
    // so its description is empty. B2's description is quoted with its inner quotes doubled.
    EXPECT_EQ(w.csv(ExportScope::all()),
              QStringLiteral("Serial Number,Unit Description,Download,Download Time,Event Time,Load (t),Machine,Load ID\r\n"
                             "0457,North pit,1,2024-03-01T08:00:00,2024-02-29T23:59:59,2.00,A,before\r\n"
                             "0457,North pit,1,2024-03-01T08:00:00,2024-03-01T07:00:00,12.35,A,L-a2\r\n"
                             "0457,North pit,1,2024-03-01T08:00:00,2024-03-01T07:00:00,1.50,A,L-a3\r\n"
                             "B2,\"Quarry \"\"B\"\", east\",2,2024-03-02T09:30:15,2024-03-01T07:00:00,3.00,B,L-b\r\n"
                             "X9,,3,2024-03-06T10:00:00,2024-03-05T00:00:00,,C,X first\r\n"
                             "X9,,3,2024-03-06T10:00:00,2024-03-06T00:00:00,4.00,C,after\r\n"));
}

TEST(LoadExport, aFieldIsQuotedOnlyWhenItMustBe)
{
    struct Case {
        const char *field;
        const char *written;
    } cases[] = {
        {"plain", "plain"},          {"", ""},
        {"a,b", "\"a,b\""},          {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"cr\rhere", "\"cr\rhere\""},
        {"Grüße", "Grüße"},          {" spaced ", " spaced "},
    };
    for (const Case &c : cases) {
        QByteArray line;
        CsvLoadWriter::appendField(line, QByteArray(c.field));
        EXPECT_EQ(line, QByteArray(c.written)) << c.field;
    }
}

TEST(LoadExport, aRangeOfDaysTakesBothEndDaysWhole)
{
    World w;
    struct Case {
        QDate from, to;
        QStringList ids;
    } cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 5), {"L-a2", "L-a3", "L-b", "X first"}},
        {QDate(2024, 2, 29), QDate(2024, 2, 29), {"before"}},
        {QDate(2024, 3, 6), QDate(2024, 3, 6), {"after"}},
        {QDate(2024, 3, 2), QDate(2024, 3, 4), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loadIds(w.csv(ExportScope::ofDays(c.from, c.to))), c.ids) << c.from.toString().toStdString();
    // A download scope takes all of its events whatever their dates.
    EXPECT_EQ(loadIds(w.csv(ExportScope::ofDownload(3))), (QStringList{"X first", "after"}));
}

TEST(LoadExport, nothingToExportTouchesNoFile)
{
    World w;
    // Both an unknown download and a month without events give NothingToExport in both formats.
    for (const ExportScope &scope : {ExportScope::ofDownload(99), ExportScope::ofDays({2023, 1, 1}, {2023, 1, 31})})
        for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
            const ExportResult r = LoadExport(w.db).toFile(scope, format, w.target(QStringLiteral("out")));
            EXPECT_EQ(r.status, ExportResult::Status::NothingToExport);
        }
    EXPECT_TRUE(w.files().isEmpty()) << w.files().join(u' ').toStdString();
    EXPECT_EQ(LoadExport::nothingMessage(ExportScope::ofDownload(99)),
              QStringLiteral("Nothing to export: download 99 holds no loads or does not exist."));
}

TEST(LoadExport, aFileThatCannotBeWrittenIsAnInOutErrorNamingIt)
{
    World w;
    // A folder named taken.csv blocks that path as a file.
    QDir(w.dir.path()).mkdir(QStringLiteral("taken.csv"));
    const struct {
        QString path;
        const char *why;
    } cases[] = {
        {w.target(QStringLiteral("taken.csv")), "a folder of that name is in the way."},
        {w.target(QStringLiteral("missing/out.csv")), "does not exist."},
    };
    for (const auto &c : cases)
        for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
            try {
                LoadExport(w.db).toFile(ExportScope::all(), format, c.path);
                ADD_FAILURE() << "no error for " << c.path.toStdString();
            } catch (const EInOutError &e) {
                // The message names the path first and ends with the reason.
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot write ") + c.path)) << e.message().toStdString();
                EXPECT_TRUE(e.message().endsWith(QLatin1String(c.why))) << e.message().toStdString();
            }
        }
    // A failed write leaves no partial or temporary file behind.
    EXPECT_TRUE(w.files().isEmpty()) << w.files().join(u' ').toStdString();
}

TEST(LoadExport, aCancelledExportLeavesTheOldFileAndNoPartOfTheNewOne)
{
    // Builds 5000 events, L1 to L5000, in one download, so the export passes 4000 rows.
    World w({QStringLiteral("INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime) VALUES (1, 'A', '2024-01-01T00:00:00.000')"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                            "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, PeakSpeed) "
                            "SELECT 1, '2024-01-02T00:00:00.000', 'L' || i, i FROM n")});
    for (const char *name : {"old.csv", "old.xlsx"}) {
        const QString path = w.target(QString::fromLatin1(name));
        dvtest::writeFile(path, "the old file");
        LoadExport exporter(w.db);
        qint64 seen = 0;
        exporter.setProgress([&seen](qint64 rows) {
            seen = rows;
            // Returning false at 4000 rows cancels the export. seen equal to 4000 shows that the
            // callback was not called again after that.
            return rows < 4000;
        });
        const ExportResult r = exporter.toFile(ExportScope::all(),
                                               path.endsWith(QLatin1String(".csv")) ? ExportFormat::Csv : ExportFormat::Xlsx, path);
        EXPECT_EQ(r.status, ExportResult::Status::Cancelled);
        EXPECT_EQ(seen, 4000);
        EXPECT_EQ(dvtest::readFile(path), QByteArray("the old file"));
    }
    // Only the two old files remain in the folder.
    EXPECT_EQ(w.files(), (QStringList{"old.csv", "old.xlsx"}));
}

TEST(LoadExport, aCsvFileStartsWithAByteOrderMarkAndReplacesAnOlderOne)
{
    World w;
    const QString path = w.target(QStringLiteral("loads.csv"));
    dvtest::writeFile(path, "older");
    const ExportResult r = LoadExport(w.db).toFile(ExportScope::ofDownload(1), ExportFormat::Csv, path);
    // Download 1 holds three events, so the file has the header plus three rows, which is four
    // CRLF line ends.
    EXPECT_EQ(r.rows, 3);
    const QByteArray bytes = dvtest::readFile(path);
    // EF BB BF is the UTF-8 byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFSerial Number,")) << bytes.left(20).toStdString();
    EXPECT_EQ(bytes.count("\r\n"), 4);
}

QString cell(const QJsonObject &sheet, int row, const char *col, const char *what = "v")
{
    // Reads one cell's field from the workbook JSON: "v" is the value and "t" is the type.
    return sheet[QStringLiteral("rows")].toArray()[row].toObject()[QLatin1String(col)].toObject()[QLatin1String(what)].toString();
}

TEST(LoadExport, aFullSheetGoesOnInTheNextAndTotalsComeLast)
{
    if (!dvtest::havePython())
        GTEST_SKIP() << "python3 is missing";
    World w;
    const QString path = w.target(QStringLiteral("loads.xlsx"));
    LoadExport exporter(w.db);
    // With three rows per sheet there are two loads after each header, so six loads fill three
    // sheets.
    exporter.setRowsPerSheet(3); // header + 2 rows
    EXPECT_EQ(exporter.toFile(ExportScope::all(), ExportFormat::Xlsx, path).rows, 6);

    const QJsonArray sheets = dvtest::readWorkbook(path)[QStringLiteral("sheets")].toArray();
    QStringList names;
    for (const QJsonValue &s : sheets)
        names << s[QStringLiteral("name")].toString();
    ASSERT_EQ(names, (QStringList{"Loads", "Loads 2", "Loads 3", "Totals"}));
    QStringList ids;
    for (int s = 0; s < 3; ++s) {
        const QJsonObject sheet = sheets[s].toObject();
        EXPECT_EQ(sheet[QStringLiteral("frozenRows")].toInt(), 1);
        const QJsonArray rows = sheet[QStringLiteral("rows")].toArray();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(cell(sheet, 0, "A"), QStringLiteral("Serial Number"));
        EXPECT_EQ(cell(sheet, 0, "H"), QStringLiteral("Load ID"));
        for (int r = 1; r < rows.size(); ++r)
            ids << cell(sheet, r, "H");
    }
    EXPECT_EQ(ids, (QStringList{"before", "L-a2", "L-a3", "L-b", "X first", "after"}));

    const QJsonObject totals = sheets[3].toObject();
    QStringList lines;
    for (int r = 0; r < totals[QStringLiteral("rows")].toArray().size(); ++r)
        lines << QStringList{cell(totals, r, "A"), cell(totals, r, "B"), cell(totals, r, "C"), cell(totals, r, "D")}.join(u'|');
    // Totals use the stored loads, not the rounded CSV text. For 0457, 2 + 12.345 + 1.5 = 15.845.
    // X9 counts both loads but adds only the 4, because the other load is NULL. The grand total is
    // 22.845.
    EXPECT_EQ(lines, (QStringList{"Serial Number|Unit Description|Loads|Tonnes", "0457|North pit|3|15.845",
                                  "B2|Quarry \"B\", east|1|3", "X9||2|4", "Total||6|22.845"}));
    // The counts and tonnes of the total row are stored as numbers.
    EXPECT_EQ(cell(totals, 4, "C", "t"), QStringLiteral("n"));
    EXPECT_EQ(cell(totals, 4, "D", "t"), QStringLiteral("n"));
    EXPECT_EQ(w.files(), QStringList{"loads.xlsx"});
}

} // namespace

} // namespace dv
