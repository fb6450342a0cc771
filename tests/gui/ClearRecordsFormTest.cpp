/*
 * Drives the "Clear Old Records" form through the main window of a started program. ClearWorld
 * seeds three downloads and their events, reloads the tables and shows the window. clearOldRecords
 * runs the given work on the form and clicks Close if the work left it open. The tests check three
 * things: the form's texts and pickers reset on each opening, two Deletes in a row with their
 * messages and the event count, and a refused delete that keeps every row.
 */
#include "gui/MainFormTestFixture.h"

#include "gui/ClearRecords.h"
#include "gui/DatabaseViewer.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace dv {

using namespace apptest;

namespace {

// The program started on a database with three downloads: 1 with two events
// on 1 March 2024, 2 with one event on 2 March, 3 without events; then the
// "Clear Old Records" menu command, the form handled by `work` once it is up.
struct ClearWorld {
    Start s;
    // w and form refer into s, so s must stay declared before them, because members are
    // initialised in declaration order.
    TMainFrm &w = *s.window;
    TClearRecrds &form = *s.program->ClearRecrds;
    QString db = productFolder() + QStringLiteral("/ExLoggerDB.mdb");

    ClearWorld()
    {
        dvtest::sqlRows(db, {QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('A'), ('B'), ('C')"),
                             QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime) VALUES "
                                            "(1, '2024-03-01T00:00:00.000'), (1, '2024-03-01T23:59:59.999'), "
                                            "(2, '2024-03-02T12:00:00.000')")});
        // The rows were written outside the program, so the tables are reopened to see them.
        s.db->ReopenEventAndDownloadTables();
        s.show();
    }

    void clearOldRecords(const std::function<void(TClearRecrds &)> &work)
    {
        // The zero-delay timer is armed before the action is triggered, so the work runs later
        // from the event loop. Clicking Close when the form is still visible makes each run end
        // with the form closed.
        QTimer::singleShot(0, &form, [this, work] {
            work(form);
            if (form.isVisible())
                QTest::mouseClick(form.CloseDeleteRecsGB, Qt::LeftButton);
        });
        w.ClearOldRecords->trigger();
    }
    static void range(TClearRecrds &f, QDate from, QDate to)
    {
        f.FromDateTimePicker->setDate(from);
        f.ToDateTimePicker->setDate(to);
    }
    int count(const QString &table) const
    {
        // The first cell of the first result row is the count.
        return dvtest::sqlRows(db, {QStringLiteral("SELECT count(*) FROM ") + table}).value(0).value(0).toInt();
    }
};

TEST(ClearRecordsForm, OpensWithBothPickersOnTodayEveryTime)
{
    ClearWorld c;
    const QDate today = QDate::currentDate();
    bool shown = false;
    c.clearOldRecords([&](TClearRecrds &f) {
        shown = f.isVisible();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Clear Records"));
        EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(f.DateRangeGB->title(), QStringLiteral("Delete Data Date Range..."));
        EXPECT_EQ(f.ToDateLBL->text(), QStringLiteral("To Date:"));
        EXPECT_EQ(f.DeleteRecordsGB->text(), QStringLiteral("Delete"));
        EXPECT_EQ(f.CloseDeleteRecsGB->text(), QStringLiteral("Close"));
        EXPECT_EQ(f.FromDateTimePicker->date(), today);
        EXPECT_EQ(f.ToDateTimePicker->date(), today);
        // This range is left unused. The next opening still shows today in both pickers, so the
        // pickers are reset on each opening and not kept.
        ClearWorld::range(f, QDate(2020, 1, 1), QDate(2020, 1, 2));
    });
    EXPECT_TRUE(shown);
    c.clearOldRecords([&](TClearRecrds &f) {
        EXPECT_EQ(f.FromDateTimePicker->date(), today);
        EXPECT_EQ(f.ToDateTimePicker->date(), today);
    });
    EXPECT_TRUE(c.s.prompter.shown().isEmpty());
    // Opening and closing without Delete shows no prompt and deletes nothing.
    EXPECT_EQ(c.count(QStringLiteral("EventTable")), 3);
}

TEST(ClearRecordsForm, DeleteTwiceThenCloseLeavesNumEventsOnWhatIsLeft)
{
    ClearWorld c;
    c.w.Viewer->setNumEvents(QStringLiteral("stale"));
    c.clearOldRecords([&](TClearRecrds &f) {
        // Both 1 March events, at 00:00 and at 23:59:59.999, fall inside a one-day range.
        ClearWorld::range(f, QDate(2024, 3, 1), QDate(2024, 3, 1));
        QTest::mouseClick(f.DeleteRecordsGB, Qt::LeftButton);
        EXPECT_TRUE(f.isVisible()); // stays open after Delete
        EXPECT_EQ(c.w.Viewer->NumEvents->text(), QStringLiteral("1"));
        QTest::mouseClick(f.DeleteRecordsGB, Qt::LeftButton);
        c.w.Viewer->setNumEvents(QStringLiteral("stale"));
    });
    // 2 events of the day; downloads 1 (emptied) and 3 (never had events) go
    EXPECT_EQ(c.s.prompter.texts(), (QStringList{"2 Event Records Deleted!", "2 Downloads Records Deleted!",
                                                 "0 Event Records Deleted!"}));
    for (const Prompt &p : c.s.prompter.shown())
        EXPECT_EQ(p.kind, MsgKind::Information);
    EXPECT_EQ(c.count(QStringLiteral("EventTable")), 1);
    // Only download 2, which still has its event, is left.
    EXPECT_EQ(c.count(QStringLiteral("DownloadReqTable")), 1);
    // closing the form reloads: NumEvents counts what is left
    EXPECT_EQ(c.w.Viewer->NumEvents->text(), QStringLiteral("1"));
    EXPECT_EQ(c.s.db->L3DownLoadTbl.recordCount(), 1);
    EXPECT_TRUE(errorLogLines().isEmpty()) << errorLogLines().join('\n').toStdString();
}

TEST(ClearRecordsForm, AFailedDeleteSaysSoAndKeepsEveryRow)
{
    ClearWorld c;
    dvtest::sqlRows(c.db, {QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON EventTable "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")});
    c.clearOldRecords([&](TClearRecrds &f) {
        ClearWorld::range(f, QDate(2024, 3, 1), QDate(2024, 3, 2));
        QTest::mouseClick(f.DeleteRecordsGB, Qt::LeftButton);
    });
    EXPECT_EQ(c.s.prompter.texts(), QStringList{"Error Deleting Event Records!"});
    EXPECT_EQ(c.count(QStringLiteral("EventTable")), 3);
    // No download is deleted after the failed event delete.
    EXPECT_EQ(c.count(QStringLiteral("DownloadReqTable")), 3);
    // NumEvents still counts all three events.
    EXPECT_EQ(c.w.Viewer->NumEvents->text(), QStringLiteral("3"));
}

} // namespace

} // namespace dv
