/*
 * Checks TdmDataBase, the data module that opens the event, equipment and download tables of the
 * database the settings name. It reports problems through the settings' prompter and inserts
 * events in batches. Each test makes its database with makeDb, which may alter the schema first,
 * then constructs the module and calls DataModuleCreate before using it. The DataModuleFile suite
 * runs on SQLite only and covers file paths and the version message.
 */
#include "core/Errors.h"
#include "db/L3Data.h"
#include "support/DbFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dv {

namespace {

class DataModule : public dvtest::EngineTest {
protected:
    dbtest::Settings s;
    QTemporaryDir dir;
    // Owns every database made in a test, so an earlier one outlives the switch to a later one.
    std::vector<std::unique_ptr<dvtest::FreshDb>> made;

    // A new database each call, the one the settings name from then on.
    QString makeDb(const QStringList &alter = {})
    {
        // Each database is created as ExLoggerDB.mdb, and the settings switch to it only after any
        // alter statements have run.
        made.push_back(std::make_unique<dvtest::FreshDb>(engine(), true, QStringLiteral("ExLoggerDB.mdb")));
        const QString path = made.back()->location();
        if (!alter.isEmpty())
            dbtest::sql(path, alter);
        s.useDatabase(path);
        return path;
    }
};
// The file named by the settings' folder and name.
class DataModuleFile : public DataModule {};

TEST_P(DataModule, CreateOpensTheThreeTables)
{
    const QString location = makeDb();
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    // A clean open shows no message to the user.
    EXPECT_TRUE(s.prompter.shown().isEmpty());
    EXPECT_TRUE(dm.connected());
    EXPECT_TRUE(dm.L3EventTbl.active() && dm.L3EquipmentTbl.active() && dm.L3DownLoadTbl.active());
    EXPECT_TRUE(dm.EventDSEnabled && dm.DownLoadDSEnabled);
    EXPECT_EQ(dm.L3ADOConnection.path(), location);
}

TEST_P(DataModuleFile, MissingFileIsReportedAndLeavesEverythingClosed)
{
    s.setDatabase(dir.path(), QStringLiteral("nothere.mdb"));
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    ASSERT_EQ(s.prompter.shown().size(), 1);
    EXPECT_EQ(s.prompter.shown()[0].kind, dv::MsgKind::Error);
    // The message joins the folder and the file name with the platform separator.
    EXPECT_EQ(s.prompter.shown()[0].text,
              QStringLiteral("Database Filename doesn't exist :- ") + dir.path() + QDir::separator()
                  + QStringLiteral("nothere.mdb"));
    EXPECT_FALSE(dm.connected());
    EXPECT_FALSE(dm.L3EventTbl.active());
    // With nothing open, EventCount reads 0.
    EXPECT_EQ(dm.EventCount(), 0);
}

TEST_P(DataModuleFile, TrailingSeparatorInTheFolderStillOpens)
{
    const QString location = makeDb();
    // The folder is given with a trailing separator, which must not break the joined path.
    s.info.SetVariable(ivDATABASEPATH, QFileInfo(location).absolutePath() + QDir::separator());
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    EXPECT_TRUE(s.prompter.shown().isEmpty());
    EXPECT_TRUE(dm.connected() && dm.L3DownLoadTbl.active());
}

TEST_P(DataModule, MissingDeclaredColumnFailsTheEventTableButAnUndeclaredOneDoesNot)
{
    // PeakSpeed is declared: opening fails and the error reaches the caller.
    makeDb({QStringLiteral("ALTER TABLE EventTable DROP COLUMN PeakSpeed")});
    {
        TdmDataBase dm(s.info, s.prompter);
        try {
            dm.DataModuleCreate();
            // Reaching this line means DataModuleCreate returned although a declared column was
            // absent.
            FAIL() << "opened an event table without PeakSpeed";
        } catch (const dv::EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Field 'PeakSpeed' not found"))) << qPrintable(e.message());
        }
        EXPECT_FALSE(dm.L3EventTbl.active());
    }

    // ErrorState is not declared: everything opens; only writing it fails.
    makeDb({QStringLiteral("ALTER TABLE EventTable DROP COLUMN ErrorState")});
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.L3EventTbl.active());
    dm.L3EventTbl.append();
    dm.L3EventTbl.setField(QStringLiteral("ErrorCode"), QStringLiteral("Overload"));
    // The undeclared column fails only at setField; cancel then drops the appended row.
    EXPECT_THROW(dm.L3EventTbl.setField(QStringLiteral("ErrorState"), QStringLiteral("On")), dv::EDatabaseError);
    dm.L3EventTbl.cancel();
}

TEST_P(DataModule, DownloadRowThenEventsUnderItsNumber)
{
    makeDb();
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    QSignalSpy updated(&dm, &TdmDataBase::EventDSUpdateData);
    // The serial holds both quote kinds and SQL-looking text and must be stored unchanged.
    const QString serial = QStringLiteral("1\"2'); drop --");
    // Set one millisecond back, so a DateTime stamped within the same millisecond still compares
    // as not earlier.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    dm.DownloadTableUpdateFileSerialNum(serial);
    EXPECT_EQ(dm.L3DownLoadTbl.field(QStringLiteral("CraneID")).toString(), serial);
    EXPECT_GE(dm.L3DownLoadTbl.field(QStringLiteral("DateTime")).toDateTime(), before);
    const int download = dm.L3DownLoadTbl.field(QStringLiteral("DownLoad")).toInt();
    // The first download row in a fresh database gets number 1.
    EXPECT_EQ(download, 1);

    {
        auto ins = dm.beginEventInsert();
        for (int i = 0; i < 10; ++i)
            ins->add(EventRow{download, QDateTime(QDate(2024, 5, 1), QTime(10, i)), QStringLiteral("Load"),
                              QStringLiteral("Excavator"), 1.25f * float(i), {}});
        ins->commit();
    }
    // The committed batch raises EventDSUpdateData once, not once per row.
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(dm.EventCount(), 10);
    EXPECT_EQ(dm.L3EventTbl.recordCount(), 10);
    dm.L3EventTbl.last();
    EXPECT_EQ(dm.L3EventTbl.field(QStringLiteral("DownLoad")).toInt(), download);
    // The last row is i = 9, so PeakSpeed is 1.25 × 9 = 11.25 and DateTime is 10:09.
    EXPECT_DOUBLE_EQ(dm.L3EventTbl.field(QStringLiteral("PeakSpeed")).toDouble(), 11.25);
    EXPECT_EQ(dm.L3EventTbl.field(QStringLiteral("DateTime")).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(10, 9)));

    // uncommitted rows go when the inserter does
    {
        auto ins = dm.beginEventInsert();
        ins->add(EventRow{download, QDateTime::currentDateTime(), {}, {}, 0, {}});
    }
    EXPECT_EQ(dm.EventCount(), 10);
    EXPECT_EQ(updated.count(), 1);

    // a refused row fails the add; the rows before it still commit
    {
        auto ins = dm.beginEventInsert();
        ins->add(EventRow{download, QDateTime::currentDateTime(), QStringLiteral("ok"), {}, 0, {}});
        // add throws on a 31-character ErrorStr, while the row added before it stays in the batch
        // that commit writes.
        EXPECT_THROW(ins->add(EventRow{download, QDateTime::currentDateTime(), QString(31, u'x'), {}, 0, {}}),
                     dv::EDatabaseError);
        ins->commit();
    }
    EXPECT_EQ(dm.EventCount(), 11);
}

TEST_P(DataModule, AddAllFieldsKeepsEveryColumnReachableAndReopens)
{
    const QString path = makeDb();
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    dbtest::sql(path, QStringLiteral("ALTER TABLE EquipmentTable ADD COLUMN Site TEXT"));
    // A column added behind the open table stays out of sight until AddAllFields reopens the
    // table.
    EXPECT_FALSE(dm.L3EquipmentTbl.hasField(QStringLiteral("Site")));
    dm.AddAllFields(dm.L3EventTbl);
    dm.AddAllFields(dm.L3EquipmentTbl);
    EXPECT_TRUE(dm.AllFieldsFound());
    EXPECT_TRUE(dm.L3EquipmentTbl.active());
    EXPECT_TRUE(dm.L3EquipmentTbl.hasField(QStringLiteral("Site")));
    EXPECT_TRUE(dm.L3EventTbl.hasField(QStringLiteral("Reeving")));
}

TEST_P(DataModuleFile, ShowVersionNamesTheEngine)
{
    TdmDataBase dm(s.info, s.prompter);
    dm.ShowVersion();
    ASSERT_EQ(s.prompter.shown().size(), 1);
    EXPECT_EQ(s.prompter.shown()[0].kind, dv::MsgKind::Information);
    // The File suite runs on SQLite only, so the text names SQLite 3.
    EXPECT_TRUE(s.prompter.shown()[0].text.startsWith(QStringLiteral("ADO Version is SQLite 3.")));
    EXPECT_TRUE(s.prompter.shown()[0].text.endsWith(QStringLiteral(" (Should be at least 2.8)")));
}

INSTANTIATE_TEST_SUITE_P(Engines, DataModule, dvtest::bothEngines(), dvtest::engineName);
INSTANTIATE_TEST_SUITE_P(File, DataModuleFile, ::testing::Values(dvtest::Engine::SQLite), dvtest::engineName);

} // namespace

} // namespace dv
