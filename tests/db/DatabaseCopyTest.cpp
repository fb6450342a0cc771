/*
 * Tests DatabaseCopy: openSource, then openTarget, then run, which copies the four tables and
 * returns a row count for each. Sources are kSource plus one of two event sets. dumpAll compares
 * every row with its type, so NULL, empty text and numbers must arrive exactly. Other tests cover
 * round trips through either engine and targets that already hold rows, which are refused
 * unchanged. They also cover a row that cannot be stored, which leaves nothing behind, and copying
 * a database onto itself. After a copy, imports must number past every download in use, the
 * ledger's included.
 */
#include "db/DatabaseCopy.h"

#include "db/L3Data.h"
#include "db/SqlDialect.h"
#include "support/DbFixture.h"
#include "support/Engine.h"

#include <QFile>
#include <gtest/gtest.h>

namespace dv {

namespace {

// Every row of a table, in row order, each value with its kind, so NULL,
// an empty text and a number never look alike.
QStringList dump(const QString &location, const QString &table, const QString &order)
{
    QStringList out;
    for (const QVariantList &r : dvtest::sqlRows(location, {QStringLiteral("SELECT * FROM ") + table
                                                            + QStringLiteral(" ORDER BY ") + order})) {
        QStringList cells;
        // Texts are quoted and numbers printed with 17 significant digits, enough to tell any two
        // doubles apart. So 1.2345678901234567 must arrive unrounded, and '1.234' as text must
        // stay text.
        for (const QVariant &v : r)
            cells << (v.isNull() ? QStringLiteral("NULL")
                                 : v.typeId() == QMetaType::QString ? u'\'' + v.toString() + u'\''
                                                                    : QString::number(v.toDouble(), 'g', 17));
        out << cells.join(u'|');
    }
    return out;
}

QStringList dumpAll(const QString &location)
{
    // Each table is sorted on columns that fix its row order. EventTable needs three, since
    // download 2 has two events.
    return dump(location, QStringLiteral("DownloadReqTable"), QStringLiteral("DownLoad"))
        + dump(location, QStringLiteral("EventTable"), QStringLiteral("DownLoad, DateTime, ErrorStr"))
        + dump(location, QStringLiteral("EquipmentTable"), QStringLiteral("SerialNumber"))
        + dump(location, QStringLiteral("ImportLedger"), QStringLiteral("Sha256"));
}

// Downloads 2, 5 and 9 (1, 3, 4 and 6 to 8 cleared), events of the given
// kind, a unit, and a ledger entry naming download 11, whose row is gone.
const QStringList kSource{
    QStringLiteral("INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime, FromDate, ToDate) VALUES "
                   "(2, '0457', '2024-03-14T10:15:30.120', NULL, NULL), "
                   "(5, '', '2024-03-15T00:00:00.000', '2024-03-01T00:00:00.000', '2024-03-15T23:59:59.999'), "
                   "(9, NULL, NULL, NULL, NULL)"),
    QStringLiteral("INSERT INTO EquipmentTable (SerialNumber, Description) VALUES ('0457', 'Loader \"north\" pit'), "
                   "('0458', NULL)"),
    QStringLiteral("INSERT INTO ImportLedger (FileName, FileSize, Sha256, DownLoad, ImportedAt, Pending) VALUES "
                   "('EXLOG0457_1.exs', 150, 'ab12', 11, '2024-03-14T10:16:00.000', 1)")};

// These events put NULL, empty text and numeric text into text columns and use a full-precision
// double, to catch any change of kind or rounding.
const QStringList kImportedEvents{QStringLiteral(
    "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) VALUES "
    "(2, '2024-03-14T10:15:30.120', '7', '1.234', 1.2345678901234567), "
    "(2, '2024-03-14T10:16:00.000', '', NULL, 0), "
    "(5, NULL, NULL, '', -3.5)")};

// Rows the display unit writes fill the other columns too.
const QStringList kUnitEvents{QStringLiteral(
    "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, EngUnits, SetLimit, PeakSpeed, ErrorState, "
    "Program, FlyFitted, Data1, Reeving) VALUES "
    "(2, '2024-03-14T10:15:30.120', 'Overload', '12', 3.25, 4.5, NULL, 'On', 3, '1', '2.50t', 4), "
    "(9, '2024-03-16T08:00:00.000', '', '', NULL, NULL, 7, NULL, NULL, NULL, NULL, NULL)")};

// One event set used as a test parameter; name becomes the suffix of the test name.
struct Source {
    const char *name;
    QStringList events;
};

// from is created and filled in SetUp. to.db does not exist beforehand, so copy has to create it.
class DatabaseCopyFiles : public ::testing::TestWithParam<Source> {
protected:
    QTemporaryDir dir;
    QString from = dir.path() + QStringLiteral("/from.db");
    QString to = dir.path() + QStringLiteral("/to.db");

    void SetUp() override
    {
        dv::createDatabase(from);
        dbtest::sql(from, kSource + GetParam().events);
    }

    QList<DatabaseCopy::TableCount> copy()
    {
        DatabaseCopy c;
        c.openSource(from);
        c.openTarget(to);
        return c.run();
    }
};

TEST_P(DatabaseCopyFiles, EveryRowArrivesAsItWasAndNewDownloadsGoPastEveryNumberInUse)
{
    const QList<DatabaseCopy::TableCount> counts = copy();
    // Index 1 is EventTable, holding 3 imported events or 2 display-unit events.
    ASSERT_EQ(counts.size(), 4);
    EXPECT_EQ(counts[1].table, QStringLiteral("EventTable"));
    EXPECT_EQ(counts[1].rows, GetParam().events == kImportedEvents ? 3 : 2);
    EXPECT_EQ(dumpAll(to), dumpAll(from));

    // The next import numbers past the ledger's 11, which names a file
    // whose download was cleared.
    dbtest::Settings s;
    TdmDataBase dm(s.info, s.prompter);
    dm.OpenDBConnection(to);
    const qint32 next = dm.StoreDownload(QStringLiteral("0460"), [](qint32, EventBulkInsert &) {});
    EXPECT_EQ(next, 12);
}

INSTANTIATE_TEST_SUITE_P(Events, DatabaseCopyFiles,
                         ::testing::Values(Source{"Imported", kImportedEvents}, Source{"DisplayUnit", kUnitEvents}),
                         [](const auto &p) { return std::string(p.param.name); });

QList<DatabaseCopy::TableCount> copyDb(const QString &from, const QString &to)
{
    DatabaseCopy c;
    c.openSource(from);
    c.openTarget(to);
    return c.run();
}

// Rows of each table, on either engine.
QStringList counts(const QString &location)
{
    QStringList out;
    for (const QString &table : DatabaseCopy::tableNames())
        out << table + u':' + dvtest::sqlRows(location, {QStringLiteral("SELECT count(*) FROM ") + table})
                                  .value(0).value(0).toString();
    return out;
}

// A file copied into a database on either engine and from there into a new file.
class DatabaseCopyThrough : public dvtest::EngineTest {};

// Each source goes from a file into a database on this test's engine and then into a new file. The
// final file must match the source row for row.
TEST_P(DatabaseCopyThrough, AFileGoesInAndComesBackRowForRowWithItsNumbers)
{
    for (const Source &source : {Source{"Imported", kImportedEvents}, Source{"DisplayUnit", kUnitEvents}}) {
        SCOPED_TRACE(source.name);
        QTemporaryDir dir;
        const QString from = dir.path() + QStringLiteral("/from.db");
        const QString back = dir.path() + QStringLiteral("/back.db");
        dv::createDatabase(from);
        dbtest::sql(from, kSource + source.events);
        dvtest::FreshDb middle(engine());
        copyDb(from, middle.location());
        copyDb(middle.location(), back);
        EXPECT_EQ(dumpAll(back), dumpAll(from));

        // Imports into the middle one go on past every number in use (11, the ledger's).
        dbtest::Settings s;
        TdmDataBase dm(s.info, s.prompter);
        dm.OpenDBConnection(middle.location());
        // Only a number past 11 is required here, not exactly 12.
        EXPECT_GT(dm.StoreDownload(QStringLiteral("0460"), [](qint32, EventBulkInsert &) {}), 11);
    }
}

TEST_P(DatabaseCopyThrough, ADatabaseWithoutTablesGetsThemAndOneHoldingRowsIsRefused)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from.db");
    dv::createDatabase(from);
    dbtest::sql(from, kSource + kUnitEvents);
    // bare has no tables. The first copy creates and fills them; the second finds rows, throws,
    // and leaves the counts as they were.
    dvtest::FreshDb bare(engine(), false);
    copyDb(from, bare.location());
    const QStringList copied{"DownloadReqTable:3", "EventTable:2", "EquipmentTable:2", "ImportLedger:1"};
    EXPECT_EQ(counts(bare.location()), copied);
    EXPECT_THROW(copyDb(from, bare.location()), ECopyTargetNotEmpty);
    EXPECT_EQ(counts(bare.location()), copied);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseCopyThrough, dvtest::bothEngines(), dvtest::engineName);

TEST(DatabaseCopy, RefusesATargetThatHoldsAnyRowAndLeavesItAsItWas)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from.db");
    dv::createDatabase(from);
    dbtest::sql(from, kSource + kImportedEvents);
    // For each table in turn, a fresh target holding one default row in just that table must be
    // refused with its file bytes unchanged.
    for (const QString &table : DatabaseCopy::tableNames()) {
        SCOPED_TRACE(table.toStdString());
        const QString to = dir.path() + u'/' + table + QStringLiteral(".db");
        dv::createDatabase(to);
        dbtest::sql(to, {QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")});
        const QByteArray before = dvtest::readFile(to);
        DatabaseCopy c;
        c.openSource(from);
        c.openTarget(to);
        EXPECT_THROW(c.run(), ECopyTargetNotEmpty);
        EXPECT_EQ(dvtest::readFile(to), before);
    }
}

TEST(DatabaseCopy, ARefusedRowLeavesNothing)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from.db");
    dv::createDatabase(from);
    // A download number that is no number cannot be kept.
    dbtest::sql(from, kSource + QStringList{QStringLiteral(
        "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) VALUES (2, NULL, '1', '', 1), "
        "('two', NULL, '2', '', 1)")});

    // made does not exist yet. It is checked after the block, once c has been destroyed.
    const QString made = dir.path() + QStringLiteral("/made.db");
    {
        DatabaseCopy c;
        c.openSource(from);
        c.openTarget(made);
        EXPECT_THROW(c.run(), EDatabaseError);
    }
    EXPECT_FALSE(QFile::exists(made)); // the file the copy made goes again

    // An existing empty target keeps its tables, but every one must hold zero rows. This includes
    // DownloadReqTable, which comes before EventTable in the copy.
    const QString empty = dir.path() + QStringLiteral("/empty.db");
    dv::createDatabase(empty);
    {
        DatabaseCopy c;
        c.openSource(from);
        c.openTarget(empty);
        EXPECT_THROW(c.run(), EDatabaseError);
    }
    for (const QString &table : DatabaseCopy::tableNames())
        EXPECT_EQ(dbtest::sql(empty, QStringLiteral("SELECT count(*) FROM ") + table), QList<QStringList>{{"0"}});
}

TEST(DatabaseCopy, RefusesToCopyADatabaseOntoItself)
{
    dbtest::TempDb db;
    DatabaseCopy c;
    c.openSource(db.path);
    // The same path as target is refused at openTarget itself, before run.
    EXPECT_THROW(c.openTarget(db.path), EDatabaseError);
}

} // namespace

} // namespace dv
