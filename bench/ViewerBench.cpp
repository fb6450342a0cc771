// How the database viewer scales: a file of 1,000,000 events and 10,000
// downloads (download 1 holds 100,000 of the events). Each viewer figure
// stands beside a bare SELECT count(*) on the same file, the least any view
// of it can cost. Run with QT_QPA_PLATFORM=offscreen.
#include "db/CreateDatabase.h"
#include "db/L3Data.h"
#include "platform/FileRegistryStore.h"
#include "platform/StreamPrompter.h"
#include "settings/L3Registry.h"
#include "gui/DatabaseViewer.h"

#include <QGroupBox>
#include <QLabel>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace dv;

namespace {

constexpr int kEvents = 1'000'000;
constexpr int kDownloads = 10'000;
// Events 0 to 99,999 go to download 1; the rest are spread over downloads 2 to 10,000.
constexpr int kBigDownloadEvents = 100'000;

// Runs sql or ends the process, since figures from a half-built file would describe the wrong
// data.
void execOrDie(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// The file, the settings and the prompter every benchmark shares.
struct Bench {
    // Members are initialised in declaration order: path needs dir, and info needs reg and
    // prompter, so this order has to stay.
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/bench.mdb");
    dv::FileRegistryStore reg{dir.path() + QStringLiteral("/config")};
    dv::StreamPrompter prompter;
    tInfo info{reg, prompter};

    Bench()
    {
        QElapsedTimer t;
        t.start();
        dv::createDatabase(path);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            execOrDie(q, QStringLiteral("BEGIN"));
            // Downloads 1 to 10,000, one hour apart, are spread over units U0 to U499 by i % 500.
            execOrDie(q, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime) "
                "SELECT i, 'U' || (i % 500), strftime('%Y-%m-%dT%H:%M:%S.000', 1600000000 + i * 3600, 'unixepoch') "
                "FROM n").arg(kDownloads));
            // All 500 units, U0 to U499, are registered. In the event insert that follows, each i
            // from 100,000 on goes to download 2 + i % 9,999, so i = 100,000 lands on download 12
            // and downloads 2 to 10,000 get about 90 events each; events are 37 s apart.
            execOrDie(q, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
                "INSERT INTO EquipmentTable SELECT 'U' || i, 'Unit number ' || i FROM n"));
            // Download 1 takes the first 100,000 events; the rest spread over the others.
            execOrDie(q, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, SetLimit, PeakSpeed) "
                "SELECT CASE WHEN i < %2 THEN 1 ELSE 2 + (i % %3) END, "
                "strftime('%Y-%m-%dT%H:%M:%S.000', 1600000000 + i * 37, 'unixepoch'), "
                "'Load ' || (i % 97), 'C' || (i % 13), 10, (i * 7919 % 100000) / 100.0 FROM n")
                              .arg(kEvents - 1).arg(kBigDownloadEvents).arg(kDownloads - 1));
            execOrDie(q, QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        // The settings then name the bench file by folder and file name under the program's
        // settings path, in the info that every Open's data module is built on.
        info.RegPath = QString::fromLatin1(kSettingsKeyPath);
        info.SetVariable(ivDATABASEPATH, dir.path());
        info.SetVariable(ivDATABASENAME, QStringLiteral("bench.mdb"));
        std::fprintf(stderr, "built %d events, %d downloads in %lld ms\n", kEvents, kDownloads,
                     static_cast<long long>(t.elapsed()));
    }
};

// A data module and a shown viewer on the bench file, as the main window has them.
struct Open {
    // These are declared before viewer, which is built with references to all three, so they exist
    // first and are destroyed after it.
    TdmDataBase db;
    QLabel unitLabel;
    QGroupBox viewBox;
    DatabaseViewer viewer;
    explicit Open(Bench &b) : db(b.info, b.prompter), viewer(db, unitLabel, viewBox)
    {
        db.DataModuleCreate();
        // A fixed size and a shown window give grab a real viewport to paint, so paint reads as
        // many rows as a screen would.
        viewer.resize(800, 600);
        viewer.show();
    }
    // The grid as the screen gets it: only the rows in sight are read.
    void paint() { benchmark::DoNotOptimize(viewer.EventDBGrid->grab()); }
    int rows() const { return viewer.EventDBGrid->model()->rowCount(); }
};

void countStar(benchmark::State &state, Bench &b)
{
    // A connection of its own that never touches the viewer, giving the floor that any view of the
    // file costs.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
    db.setDatabaseName(b.path);
    db.open();
    {
        QSqlQuery q(db);
        for (auto _ : state) {
            q.exec(QStringLiteral("SELECT count(*) FROM EventTable"));
            q.next();
            benchmark::DoNotOptimize(q.value(0).toInt());
            q.finish();
        }
    }
    // The query is gone with its block, and the handle is reset before removeDatabase, so the
    // 'count' connection is no longer in use when it is dropped.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
}

void openViewer(benchmark::State &state, Bench &b)
{
    int rows = 0;
    // Each iteration builds and destroys a whole Open, so the time includes creating the data
    // module, the first refresh on the last download and its paint.
    for (auto _ : state) {
        Open o(b);
        o.db.L3DownLoadTbl.last();
        o.viewer.DBGridDataSetRGClick();
        o.paint();
        rows = o.rows();
    }
    state.counters["rows"] = rows;
}

void refreshViewer(benchmark::State &state, Bench &b)
{
    // Set up and refreshed once outside the loop, so only repeated refreshes are timed.
    Open o(b);
    o.db.L3DownLoadTbl.last();
    o.viewer.DBGridDataSetRGClick();
    for (auto _ : state) {
        o.viewer.DBGridDataSetRGClick();
        o.paint();
    }
    state.counters["rows"] = o.rows();
}

void eventDataOfBigDownload(benchmark::State &state, Bench &b)
{
    Open o(b);
    o.db.L3DownLoadTbl.first(); // download 1: 100,000 events
    // Download 1, the one with 100,000 events, is current when the view index is set, so each
    // timed refresh reloads that download.
    o.viewer.setDataViewIndex(1);
    for (auto _ : state) {
        o.viewer.DBGridDataSetRGClick();
        o.paint();
    }
    state.counters["rows"] = o.rows();
}

void sortDownloads(benchmark::State &state, Bench &b)
{
    Open o(b);
    o.db.L3DownLoadTbl.last();
    o.viewer.DBGridDataSetRGClick();
    // The direction alternates, so each sort asks for the opposite of the order already shown.
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        o.viewer.sortGrid(2, descending ? Qt::DescendingOrder : Qt::AscendingOrder); // "Plant ID"
        o.paint();
    }
    state.counters["rows"] = o.rows();
}

void sortBigEventList(benchmark::State &state, Bench &b)
{
    Open o(b);
    o.db.L3DownLoadTbl.first();
    o.viewer.setDataViewIndex(1);
    o.viewer.DBGridDataSetRGClick();
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        o.viewer.sortGrid(4, descending ? Qt::DescendingOrder : Qt::AscendingOrder); // "PeakSpeed"
        o.paint();
    }
    state.counters["rows"] = o.rows();
}

void lastDownload(benchmark::State &state, Bench &b)
{
    Open o(b);
    // Going to the first row and then the last in each round means the last step always moves off
    // another row.
    o.viewer.DBGridDataSetRGClick();
    for (auto _ : state) {
        o.viewer.navigate(DatabaseViewer::nbFirst);
        o.viewer.navigate(DatabaseViewer::nbLast);
        o.paint();
    }
    state.counters["rows"] = o.rows();
}

} // namespace

int main(int argc, char **argv)
{
    // Only an unset variable is replaced; a value that is set but empty is left as it is.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built once after Initialize; every registered lambda holds it by reference, and it lives
    // until main returns, which is after RunSpecifiedBenchmarks.
    Bench b;
    auto reg = [&b](const char *name, void (*fn)(benchmark::State &, Bench &)) {
        return benchmark::RegisterBenchmark(name, [fn, &b](benchmark::State &s) { fn(s, b); })
            ->Unit(benchmark::kMillisecond);
    };
    reg("SelectCountStar_1M_events", countStar);
    reg("OpenViewer", openViewer);
    reg("RefreshViewer", refreshViewer);
    reg("EventDataView_100k_download", eventDataOfBigDownload);
    reg("SortDownloadsByPlantID", sortDownloads);
    reg("SortEventList_100k_byPeakSpeed", sortBigEventList);
    reg("NavigatorFirstThenLast", lastDownload);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
