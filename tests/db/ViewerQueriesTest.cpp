/*
 * Checks the data module's viewer queries on each engine against a temporary database seeded with
 * three downloads, two units and three events. The fixture points the settings at that database
 * and creates the module. The tests check three things: a unit's description is found only by its
 * exact serial number, the event list and the downloads sort only by their own columns, and a
 * recorded sort is dropped when a new list is built.
 */
#include "db/L3Data.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

class ViewerQueries : public dvtest::EngineTest {
protected:
    dbtest::Settings s;
    dbtest::TempDb db{engine()};
    std::unique_ptr<TdmDataBase> dm;

    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base setup reports stopped(), no rows are written and dm stays null.
        if (stopped())
            return;
        dbtest::sql(db.path, QStringList{
            QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('B'), ('A'), ('B')"),
            QStringLiteral("INSERT INTO EquipmentTable VALUES ('A', 'first unit'), ('x\"'' OR 1=1 --', 'odd unit')"),
            QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, PeakSpeed) VALUES "
                           "(1, '2024-01-01T10:00:00.000', 'late', 1), (1, '2024-01-01T09:00:00.000', 'early', 3), "
                           "(2, '2024-01-01T08:00:00.000', 'other', 2)")});
        s.useDatabase(db.path);
        dm = std::make_unique<TdmDataBase>(s.info, s.prompter);
        dm->DataModuleCreate();
    }

    static QStringList column(dv::Dataset &ds, const QString &field)
    {
        QStringList out;
        // The texts come in the dataset's current record order, so a comparison checks both the
        // contents and the sort.
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, field).toString();
        return out;
    }
};

TEST_P(ViewerQueries, UnitDescriptionBindsTheSerialNumber)
{
    EXPECT_EQ(dm->UnitDescription(QStringLiteral("A")), QStringLiteral("first unit"));
    EXPECT_EQ(dm->UnitDescription(QStringLiteral("x\"' OR 1=1 --")), QStringLiteral("odd unit"));
    // A quoted tautology finds no row, which shows that the argument is matched as a value and not
    // as statement text.
    EXPECT_EQ(dm->UnitDescription(QStringLiteral("\" OR \"\"=\"")), QString());
    // Unit B has downloads but no equipment row, so its description is empty.
    EXPECT_EQ(dm->UnitDescription(QStringLiteral("B")), QString());
}

TEST_P(ViewerQueries, TheEventListOfOneDownloadSortsByAnyColumnAndForgetsTheSortOnTheNextList)
{
    dv::Dataset &list = dm->L3DownLoadEventQuery;
    dm->ListDownloadEvents(1);
    // Only download 1's events appear, in time order: early at 09:00 comes before late at 10:00.
    EXPECT_EQ(column(list, QStringLiteral("ErrorStr")), (QStringList{"early", "late"}));
    EXPECT_TRUE(dm->CurrentSort(list).field.isEmpty());

    ASSERT_TRUE(dm->SortGrid(list, QStringLiteral("PeakSpeed"), Qt::DescendingOrder));
    // Sorted by PeakSpeed descending, early (3) still comes before late (1). Ascending order below
    // flips them.
    EXPECT_EQ(column(list, QStringLiteral("ErrorStr")), (QStringList{"early", "late"}));
    ASSERT_TRUE(dm->SortGrid(list, QStringLiteral("PeakSpeed"), Qt::AscendingOrder));
    EXPECT_EQ(column(list, QStringLiteral("ErrorStr")), (QStringList{"late", "early"}));
    EXPECT_EQ(dm->CurrentSort(list).field, QStringLiteral("PeakSpeed"));
    EXPECT_EQ(dm->CurrentSort(list).order, Qt::AscendingOrder);

    // Listing another download forgets the PeakSpeed sort.
    dm->ListDownloadEvents(2);
    EXPECT_EQ(column(list, QStringLiteral("ErrorStr")), QStringList{"other"});
    EXPECT_TRUE(dm->CurrentSort(list).field.isEmpty());

    // Another user of the query replaced its text: the viewer's sort no longer applies.
    list.close();
    list.setSql(QStringLiteral("select * from EventTable"));
    list.open();
    EXPECT_FALSE(dm->SortGrid(list, QStringLiteral("PeakSpeed"), Qt::AscendingOrder));
}

TEST_P(ViewerQueries, DownloadsSortInTheDatabaseAndStayOnTheCurrentDownload)
{
    dv::Dataset &downloads = dm->L3DownLoadTbl;
    ASSERT_TRUE(downloads.locate(QStringLiteral("DownLoad"), 3));
    ASSERT_TRUE(dm->SortGrid(downloads, QStringLiteral("CraneID"), Qt::AscendingOrder));
    // CraneID A belongs to download 2. The two B downloads keep their download order, 1 then 3.
    EXPECT_EQ(column(downloads, QStringLiteral("DownLoad")), (QStringList{"2", "1", "3"})); // ties in download order
    // The current record is still download 3 after the sort.
    EXPECT_EQ(downloads.field(QStringLiteral("DownLoad")).toInt(), 3);
    EXPECT_EQ(dm->CurrentSort(downloads).field, QStringLiteral("CraneID"));

    // Only a column of the dataset sorts it; anything else is never put into the statement.
    EXPECT_FALSE(dm->SortGrid(downloads, QStringLiteral("CraneID; DROP TABLE EventTable"), Qt::AscendingOrder));
    EXPECT_EQ(dm->CurrentSort(downloads).field, QStringLiteral("CraneID"));
    // Three events remain, so the rejected name never reached the database.
    EXPECT_EQ(dm->EventCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, ViewerQueries, dvtest::bothEngines(), dvtest::engineName);

} // namespace
} // namespace dv
