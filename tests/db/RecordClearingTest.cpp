/*
 * Checks that clearing a date range deletes the events dated on those days, then deletes the
 * downloads left without events, and reports each count in an information box, on both engines.
 * Each case builds a fresh World: a temporary database filled with five events over four
 * downloads, opened through TdmDataBase, with a RecordClearing bound to it and to the recording
 * prompter so shown messages can be compared as text. The failure cases add refusing triggers
 * through World's extra statements. Two SQLite-only cases check that freed pages go back to the
 * file system, either in steps from the event loop or all at once.
 */
#include "support/DbFixture.h"
#include "db/L3Data.h"
#include "db/RecordClearing.h"
#include "db/SpaceReclaimer.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace dv {
namespace {

// Runs the query against the file and joins each row's columns with a colon, so a whole result
// compares as one string list.
QStringList rows(const QString &path, const QString &sql)
{
    QStringList out;
    for (const QStringList &r : dbtest::sql(path, sql))
        out << r.join(u':');
    return out;
}

// Downloads 1 and 2 hold events around 2 March 2026; download 3 has none;
// download 4 holds one event in February.
struct World {
    dbtest::Settings s;
    dbtest::TempDb file;
    // Built before the database is chosen: the constructor body points the settings at the file
    // and only then calls DataModuleCreate, so the tables open on the filled fixture.
    TdmDataBase dm{s.info, s.prompter};
    dv::RecordClearing clearing{dm, s.prompter};

    // `extra`: more statements for the database at the location.
    explicit World(dvtest::Engine engine, const std::function<QStringList(const QString &)> &extra = {})
        : file(engine)
    {
        // SQLite reads a negative cache_size as kibibytes, so this gives a 64 MiB cache.
        if (!file.onServer()) // room for the large fixtures in memory, so filling them does not spill to disk
            dbtest::sql(file.path, QStringLiteral("PRAGMA cache_size = -65536"));
        // The fixture rows and any extra statements run in one call before the data module opens,
        // so the first load sees them; extra receives the file path, which refusingTrigger needs.
        dbtest::sql(file.path, QStringList{
            QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('A1'), ('A2'), ('A3'), ('A4')"),
            QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr) VALUES "
                           "(1, '2026-03-01T08:00:00.000', 'a'), (1, '2026-03-02T23:59:59.999', 'b'), "
                           "(2, '2026-03-02T00:00:00.000', 'c'), (2, '2026-03-05T10:00:00.000', 'd'), "
                           "(4, '2026-02-10T12:00:00.000', 'e')"),
        } + (extra ? extra(file.path) : QStringList()));
        s.useDatabase(file.path);
        dm.DataModuleCreate();
    }
    QStringList events() const { return rows(file.path, QStringLiteral("SELECT ErrorStr FROM EventTable ORDER BY 1")); }
    QStringList downloads() const
    {
        return rows(file.path, QStringLiteral("SELECT DownLoad FROM DownloadReqTable ORDER BY 1"));
    }
};

// The sorted ErrorStr and DownLoad values of the whole fixture, which is what remains when nothing
// is deleted.
const QStringList kAllEvents{"a", "b", "c", "d", "e"};
const QStringList kAllDownloads{"1", "2", "3", "4"};

class RecordClearing : public dvtest::EngineTest {};
// Space given back to the file system: the embedded file's own.
class RecordClearingOnFile : public RecordClearing {};

// The range covers whole days, so on 2 March both 00:00:00.000 and 23:59:59.999 fall inside and
// events b and c go. In the last case a, b and c go, leaving download 1 empty; together with
// download 3 that makes two downloads removed. When no event is deleted the download cleanup does
// not run, so download 3 survives.
TEST_P(RecordClearing, RangesDeleteTheirDaysThenTheDownloadsLeftWithoutEvents)
{
    const struct {
        QDate from, to;
        QStringList boxes, events, downloads;
    } cases[] = {
        // no events in the range: the count and nothing more; download 3 stays
        {QDate(2026, 1, 1), QDate(2026, 1, 31), {"0 Event Records Deleted!"}, kAllEvents, kAllDownloads},
        // From after To
        {QDate(2026, 3, 5), QDate(2026, 3, 1), {"0 Event Records Deleted!"}, kAllEvents, kAllDownloads},
        // one day, whatever the time; download 3 (no events, outside the range) goes too
        {QDate(2026, 3, 2), QDate(2026, 3, 2), {"2 Event Records Deleted!", "1 Downloads Records Deleted!"},
         {"a", "d", "e"}, {"1", "2", "4"}},
        // a range that empties download 1
        {QDate(2026, 3, 1), QDate(2026, 3, 2), {"3 Event Records Deleted!", "2 Downloads Records Deleted!"},
         {"d", "e"}, {"2", "4"}},
    };
    for (const auto &c : cases) {
        // A fresh World for each case, because each run changes the data.
        World w(engine());
        ASSERT_TRUE(w.dm.connected());
        const dv::RecordClearing::Result r = w.clearing.run(c.from, c.to);
        const QString label = c.from.toString(Qt::ISODate) + u' ' + c.to.toString(Qt::ISODate);
        EXPECT_FALSE(r.failed()) << qPrintable(label);
        EXPECT_EQ(w.s.prompter.texts(), c.boxes) << qPrintable(label);
        // Every box shown, the counts included, must be an information message with only an OK
        // button.
        for (const dv::Prompt &p : w.s.prompter.shown()) {
            EXPECT_EQ(p.kind, dv::MsgKind::Information);
            EXPECT_EQ(p.buttons, dv::MsgButtons(dv::mbOK));
            EXPECT_EQ(p.defaultButton, dv::mbOK);
        }
        EXPECT_EQ(w.events(), c.events) << qPrintable(label);
        EXPECT_EQ(w.downloads(), c.downloads) << qPrintable(label);
        // the tables show what is left
        EXPECT_TRUE(w.dm.L3EventTbl.active() && w.dm.L3DownLoadTbl.active());
        EXPECT_EQ(w.dm.EventCount(), c.events.size());
        EXPECT_EQ(w.dm.L3DownLoadTbl.recordCount(), c.downloads.size());
    }
}

// The second run over the same day finds no events, so only the zero count is shown and no
// download box follows.
TEST_P(RecordClearing, DeletePressedTwiceFindsNothingTheSecondTime)
{
    World w(engine());
    w.clearing.run(QDate(2026, 3, 2), QDate(2026, 3, 2));
    w.s.prompter.clear();
    w.clearing.run(QDate(2026, 3, 2), QDate(2026, 3, 2));
    EXPECT_EQ(w.s.prompter.texts(), QStringList{"0 Event Records Deleted!"});
}

// All events are still present afterwards, so the deletes of a, b and c were rolled back together
// with the refused one, and the result reports zero events along with the failure flag.
TEST_P(RecordClearing, AFailedEventDeleteDeletesNothingAndSaysSo)
{
    // The engine refuses the last row of the range, after the others were deleted.
    World w(engine(), [](const QString &at) {
        return dvtest::refusingTrigger(at, QStringLiteral("refuse"), QStringLiteral("DELETE"),
                                       QStringLiteral("EventTable"), QStringLiteral("old.ErrorStr = 'd'"),
                                       QStringLiteral("refused"));
    });
    QString reason;
    // The error sink receives the engine's reason text, which must contain the trigger's message.
    w.clearing.setErrorSink([&](const QString &why) { reason = why; });
    const dv::RecordClearing::Result r = w.clearing.run(QDate(2026, 3, 1), QDate(2026, 3, 5));
    EXPECT_TRUE(r.eventsFailed);
    EXPECT_EQ(r.events, 0);
    EXPECT_EQ(w.s.prompter.texts(), QStringList{"Error Deleting Event Records!"});
    EXPECT_EQ(w.events(), kAllEvents);
    EXPECT_EQ(w.downloads(), kAllDownloads);
    EXPECT_TRUE(reason.contains(QStringLiteral("refused"))) << qPrintable(reason);
    // the connection is usable afterwards: no transaction was left open
    w.s.prompter.clear();
    // Deleting the February day removes only e, which shows that a later delete still commits.
    EXPECT_EQ(w.clearing.DeleteEventRecordRange(QDate(2026, 2, 10), QDate(2026, 2, 10)), 1);
    EXPECT_EQ(w.events(), (QStringList{"a", "b", "c", "d"}));
}

// Events a, b and c are deleted and reported. The trigger then refuses to remove download 3, and
// download 1 survives too even though it is empty, so the cleanup is undone as a whole. An
// EventCount of 2 shows the tables were reloaded after the failure.
TEST_P(RecordClearing, AFailedCleanupKeepsEveryDownloadAndStillRefreshesTheTables)
{
    World w(engine(), [](const QString &at) {
        return dvtest::refusingTrigger(at, QStringLiteral("refuse"), QStringLiteral("DELETE"),
                                       QStringLiteral("DownloadReqTable"), QStringLiteral("old.DownLoad = 3"),
                                       QStringLiteral("refused"));
    });
    const dv::RecordClearing::Result r = w.clearing.run(QDate(2026, 3, 1), QDate(2026, 3, 2));
    EXPECT_TRUE(r.downloadsFailed);
    EXPECT_EQ(w.s.prompter.texts(), (QStringList{"3 Event Records Deleted!", "Error Deleting Download Records!"}));
    EXPECT_EQ(w.events(), (QStringList{"d", "e"}));
    EXPECT_EQ(w.downloads(), kAllDownloads); // download 1 was before 3, and stays too
    EXPECT_EQ(w.dm.EventCount(), 2);
}

// With auto_vacuum at 2, SQLite's incremental mode, deleted pages stay in the file as free pages
// until they are reclaimed. The clear returns while the reclaimer is still running with more than
// one step's worth of free pages. The spy then waits up to 20 seconds for the finished signal.
TEST_P(RecordClearingOnFile, ALargeClearGivesTheSpaceBackToTheFileSystem)
{
    // 40,000 events in January (a few megabytes) on a file made to shrink.
    World w(engine(), [](const QString &) {
        // Each of the 40,000 rows gets a date spread over the first 28 days of January and a
        // 50-digit ErrorCode, so the table spans many pages.
        return QStringList{QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                            "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode) "
                            "SELECT 1, printf('2026-01-%02dT%02d:00:00.000', 1 + i % 28, i % 24), 'x', "
                            "printf('%050d', i) FROM n")};
    });
    // Reads page_count afresh from the file on every call.
    const auto pages = [&] { return dbtest::sql(w.file.path, QStringLiteral("PRAGMA page_count")).value(0).value(0).toInt(); };
    EXPECT_EQ(dbtest::sql(w.file.path, QStringLiteral("PRAGMA auto_vacuum")).value(0).value(0), QStringLiteral("2"));
    const int before = pages();

    dv::SpaceReclaimer &reclaimer = w.dm.Reclaimer();
    QSignalSpy done(&reclaimer, &dv::SpaceReclaimer::finished);
    w.clearing.run(QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(w.s.prompter.texts().value(0), QStringLiteral("40000 Event Records Deleted!"));
    // Freed in small steps from the event loop, not inside the delete.
    EXPECT_TRUE(reclaimer.running());
    EXPECT_GT(reclaimer.freePages(), dv::SpaceReclaimer::kPagesPerStep);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(reclaimer.freePages(), 0);
    // The file must shrink below a quarter of its former pages; the size check assumes pages of
    // 4096 bytes.
    EXPECT_LT(pages(), before / 4);
    EXPECT_LT(QFileInfo(w.file.path).size(), qint64(before) * 4096 / 4);
}

// DeleteEventsBetween leaves free pages behind. ReclaimFreeSpace(true) frees them all within the
// call, so no reclaimer run is left going.
TEST_P(RecordClearingOnFile, ReclaimingAtOnceLeavesNoFreePage)
{
    World w(engine(), [](const QString &) {
        return QStringList{QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO EventTable (DownLoad, DateTime, ErrorCode) "
                            "SELECT 1, '2026-01-15T10:00:00.000', printf('%050d', i) FROM n")};
    });
    EXPECT_EQ(w.dm.DeleteEventsBetween(QDate(2026, 1, 15), QDate(2026, 1, 15)), 20000);
    EXPECT_GT(w.dm.Reclaimer().freePages(), 0);
    w.dm.ReclaimFreeSpace(true);
    EXPECT_EQ(w.dm.Reclaimer().freePages(), 0);
    EXPECT_FALSE(w.dm.Reclaimer().running());
}

// The clearing tests run on both engines; the space tests run only on SQLite, whose file is
// inspected directly.
INSTANTIATE_TEST_SUITE_P(Engines, RecordClearing, dvtest::bothEngines(), dvtest::engineName);
INSTANTIATE_TEST_SUITE_P(File, RecordClearingOnFile, ::testing::Values(dvtest::Engine::SQLite), dvtest::engineName);

} // namespace
} // namespace dv
