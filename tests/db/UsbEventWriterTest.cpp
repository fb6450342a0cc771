/*
 * Checks how the data module writes records read over USB into EventTable. DownloadTableUpdateUSB
 * opens a download row, then each EventTableUpdateUSB call decodes one eight-word record for the
 * current machine type and posts one event under that download. The result tells whether the row
 * posted, whether the record ends the log and how many events came before it, and the error class
 * and message when the write failed. The tests cover the text for each code and type, a control
 * record that resets the type, an impossible date, a missing column and an event insert held open.
 */
#include "core/Errors.h"
#include "support/DbFixture.h"
#include "db/L3Data.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using dv::USBRecord;

// Builds a record with the code in word 0, the value in word 1, the time in word 5 and the date in
// word 6, all other words zero. The defaults give the DateTime 2015-02-03T10:05:00.000 that the
// expected rows carry, with date fields 15, 2 and 3.
USBRecord record(std::uint16_t w0, std::int16_t value = 0, std::uint16_t time = 0x0285,
                 std::uint16_t date = (15 << 9) | (2 << 5) | 3)
{
    USBRecord r;
    r.Words = {w0, static_cast<std::uint16_t>(value), 0, 0, 0, time, date, 0};
    return r;
}

class UsbWriter : public dv::dvtest::EngineTest {
protected:
    dv::dbtest::Settings s;
    dv::dbtest::TempDb db{engine()};
    dv::TdmDataBase dm{s.info, s.prompter};

    void SetUp() override
    {
        EngineTest::SetUp();
        if (stopped())
            return;
        // The C locale makes deduction values print with a point, as in 12.5t; TearDown restores
        // the system locale for the tests that follow.
        QLocale::setDefault(QLocale::c());
        s.useDatabase(db.path);
        dm.DataModuleCreate();
        dm.AddAllFields(dm.L3EventTbl);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // ErrorCode|ErrorState|Program|Reeving|FlyFitted|Data1|DateTime|DownLoad of every event row.
    QStringList rows()
    {
        QStringList out;
        // NULL shows as '-' and integer columns are cast to text, so every row compares as one
        // pipe-joined string.
        for (const QStringList &r :
             dv::dbtest::sql(db.path, QStringLiteral("SELECT coalesce(ErrorCode,'-'), coalesce(ErrorState,'-'), "
                                                 "coalesce(CAST(Program AS TEXT),'-'), coalesce(CAST(Reeving AS TEXT),'-'), "
                                                 "coalesce(FlyFitted,'-'), coalesce(Data1,'-'), DateTime, DownLoad "
                                                 "FROM EventTable ORDER BY ")
                                                 + dv::dvtest::insertionOrder(db.path, QStringLiteral("EventTable"))))
            out << r.join(u'|');
        return out;
    }
};

TEST_P(UsbWriter, eachClassFillsItsColumnsUnderTheCurrentDownload)
{
    // The download row is created with the crane ID and no FromDate, and it becomes download 1 for
    // every event that follows.
    dm.DownloadTableUpdateUSB(QStringLiteral("CRANE-7"));
    EXPECT_EQ(dv::dbtest::sql(db.path, QStringLiteral("SELECT DownLoad, CraneID, FromDate IS NULL FROM DownloadReqTable")),
              (QList<QStringList>{{"1", "CRANE-7", "1"}}));
    dv::tCraneType crn = dv::HydPT;
    // The sign of word 1 carries through: -1 is stored as -1 in FlyFitted, and the deduction value
    // is shown in tenths of a tonne, so 125 becomes 12.5t and -7 becomes -0.7t.
    for (const USBRecord &r : {record(0x0801), record(0x8805), record(0x0964), record(0x1000, 3), record(0x1005, 2),
                               record(0x1006, -1), record(0x1007, 125), record(0x1007, -7), record(0x1008),
                               record(0x2000), record(0x0000)}) {
        const dv::UsbWriteResult w = dm.EventTableUpdateUSB(r, crn);
        EXPECT_TRUE(w.Posted) << w.ErrorMessage.toStdString();
        EXPECT_FALSE(w.EndsLog);
    }
    const QString when = QStringLiteral("2015-02-03T10:05:00.000");
    const QStringList expected{
        "Slew Error|Off|-|-|-|-|" + when + "|1",
        "Overload|On|-|-|-|-|" + when + "|1",
        "Error Not Defined! (100)|-|-|-|-|-|" + when + "|1",
        "Program Selection|-|3|-|-|-|" + when + "|1",
        "Reeving Selection|-|-|2|-|-|" + when + "|1",
        "Fly Selection|-|-|-|-1|-|" + when + "|1",
        "Deduction Select.|-|-|-|-|12.5t|" + when + "|1",
        "Deduction Select.|-|-|-|-|-0.7t|" + when + "|1",
        "Info Not Defined! (8)|-|-|-|-|-|" + when + "|1",
        "Debug - 4|-|-|-|-|-|" + when + "|1",
        "Blank Cell|-|-|-|-|-|" + when + "|1"};
    EXPECT_EQ(rows(), expected);
}

TEST_P(UsbWriter, machineTypeDecidesTheTextAndAnUndefinedControlResetsIt)
{
    dm.DownloadTableUpdateUSB(QString());
    // crn is passed by reference. Record 0x0828 under WindSpd stores no text but still stores its
    // Off state. The undefined control record 0x1809 under Latt resets crn to HydPT without ending
    // the log.
    dv::tCraneType crn = dv::HydLC;
    dm.EventTableUpdateUSB(record(0x0801), crn);
    crn = dv::WindSpd;
    dm.EventTableUpdateUSB(record(0x0828), crn); // no text for this type, the state all the same
    crn = dv::Latt;
    const dv::UsbWriteResult undefined = dm.EventTableUpdateUSB(record(0x1809), crn);
    EXPECT_FALSE(undefined.EndsLog);
    EXPECT_EQ(crn, dv::HydPT);
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Anti-2-Block M|Off|-|-|-|-|2015-02-03T10:05:00.000|1",
                                             "-|Off|-|-|-|-|2015-02-03T10:05:00.000|1",
                                             "Cntrl Not Defined! (9)|-|-|-|-|-|2015-02-03T10:05:00.000|1"}));
}

TEST_P(UsbWriter, aDefinedControlRecordEndsTheLogWithTheCountBeforeIt)
{
    dm.DownloadTableUpdateUSB(QString());
    dv::tCraneType crn = dv::HydPT;
    dm.EventTableUpdateUSB(record(0x0801), crn);
    dm.EventTableUpdateUSB(record(0x0802), crn);
    // A defined control record ends the log. EventCountBefore is 2, the number of events posted
    // before it, and the control record itself is also posted as the last row.
    const dv::UsbWriteResult end = dm.EventTableUpdateUSB(record(0x1802), crn);
    EXPECT_TRUE(end.EndsLog);
    EXPECT_TRUE(end.Posted);
    ASSERT_TRUE(end.EventCountBefore.has_value());
    EXPECT_EQ(*end.EventCountBefore, 2);
    EXPECT_EQ(rows().last().section(u'|', 0, 0), QStringLiteral("Clear Logged Data - Lattice"));
}

TEST_P(UsbWriter, anImpossibleDateIsReportedAndLeavesNoRowBehind)
{
    dm.DownloadTableUpdateUSB(QString());
    dv::tCraneType crn = dv::HydPT;
    // Day 31 with month 2 makes 31 February, so the conversion fails with EConvertError after
    // EndsLog was already set. The event table returns to Browse and the partly filled row is
    // dropped.
    const dv::UsbWriteResult bad = dm.EventTableUpdateUSB(record(0x1802, 0, 0x0285, (15 << 9) | (2 << 5) | 31), crn);
    EXPECT_FALSE(bad.Posted);
    EXPECT_TRUE(bad.EndsLog) << "the result reached before the error stands";
    EXPECT_EQ(bad.ErrorClass, QStringLiteral("EConvertError"));
    EXPECT_EQ(dm.L3EventTbl.state(), dv::Dataset::State::Browse);
    // The next good record posts alone: nothing half-filled rides along with it.
    EXPECT_TRUE(dm.EventTableUpdateUSB(record(0x0801), crn).Posted);
    EXPECT_EQ(rows(), (QStringList{"Slew Error|Off|-|-|-|-|2015-02-03T10:05:00.000|1"}));
}

TEST_P(UsbWriter, aMissingColumnIsCaughtAndNothingIsPosted)
{
    dm.DownloadTableUpdateUSB(QString());
    // Dropping Data1 after the fields were loaded, then reloading them, leaves the deduction
    // record no column for its value; the write reports an error and stores no row.
    dv::dbtest::sql(db.path, QStringLiteral("ALTER TABLE EventTable DROP COLUMN Data1"));
    dm.AddAllFields(dm.L3EventTbl);
    dv::tCraneType crn = dv::HydPT;
    const dv::UsbWriteResult w = dm.EventTableUpdateUSB(record(0x1007, 125), crn);
    EXPECT_FALSE(w.Posted);
    EXPECT_FALSE(w.ErrorMessage.isEmpty());
    EXPECT_EQ(dv::dbtest::sql(db.path, QStringLiteral("SELECT count(*) FROM EventTable")), (QList<QStringList>{{"0"}}));
}

TEST_P(UsbWriter, neverWritesInsideAnOpenEventInsert)
{
    dm.DownloadTableUpdateUSB(QString());
    dv::tCraneType crn = dv::HydPT;
    {
        // While an event insert is open, an event write is refused and a download write throws.
        // After rollback closes the insert, nothing has been stored and a new write posts again.
        auto ins = dm.beginEventInsert();
        EXPECT_TRUE(dm.eventInsertOpen());
        EXPECT_FALSE(dm.EventTableUpdateUSB(record(0x0801), crn).Posted);
        EXPECT_THROW(dm.DownloadTableUpdateUSB(QString()), dv::EDatabaseError);
        ins->rollback();
        EXPECT_FALSE(dm.eventInsertOpen());
    }
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(dm.EventTableUpdateUSB(record(0x0801), crn).Posted);
    EXPECT_EQ(rows().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, UsbWriter, dv::dvtest::bothEngines(), dv::dvtest::engineName);

} // namespace
