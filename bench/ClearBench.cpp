// Clearing one month out of a year: 5,000,000 events, 10,000 downloads of 500
// events each, one event every 6.3 s through 2025. The program's command (the
// design's texts through the data module, each delete in its transaction,
// then the tables reopened) stands beside the least it can cost: the same two
// deletes written directly for the engine (an indexed range on DateTime, a NOT
// EXISTS cleanup). The design's text comparison on FORMAT(DateTime) is timed
// on the same data for scale. Each figure runs on a fresh copy of the file.
// Each kind runs twice; the best of each counts. Runs about a minute; prints
// the times and the ratio.
#include "db/CreateDatabase.h"
#include "db/L3Data.h"
#include "db/RecordClearing.h"
#include "db/SpaceReclaimer.h"
#include "platform/FileRegistryStore.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kEvents = 5'000'000;
constexpr int kDownloads = 10'000;
const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

class QuietPrompter : public dv::Prompter {
public:
    using Prompter::ask;
    dv::MsgButton ask(const dv::Prompt &p) override
    {
        last = p.text;
        return p.defaultButton;
    }
    QString last;
};

// Answers the number of rows the statement changed.
int execOrDie(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
    const int rows = q.numRowsAffected();
    while (q.isSelect() && q.next()) {
    }
    q.finish();
    return rows;
}

// Runs fn on a connection of its own to path; answers the elapsed milliseconds.
double onConnection(const QString &path, const std::function<void(QSqlQuery &)> &fn)
{
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (!db.open())
            std::exit(1);
        QSqlQuery q(db);
        execOrDie(q, QStringLiteral("SELECT count(*) FROM sqlite_master")); // the file read in, as the program's open does
        QElapsedTimer t;
        t.start();
        fn(q);
        ms = double(t.nsecsElapsed()) / 1e6;
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ms;
}

void build(const QString &path)
{
    QElapsedTimer t;
    t.start();
    dv::createDatabase(path);
    onConnection(path, [](QSqlQuery &q) {
        execOrDie(q, QStringLiteral("PRAGMA cache_size = -262144"));
        execOrDie(q, QStringLiteral("PRAGMA synchronous = OFF"));
        execOrDie(q, QStringLiteral("BEGIN"));
        execOrDie(q, QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime) "
            "SELECT i, 'U' || (i % 500), strftime('%Y-%m-%dT%H:%M:%S.000', 1735689600 + i * 3153, 'unixepoch') "
            "FROM n").arg(kDownloads));
        execOrDie(q, QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, SetLimit, PeakSpeed) "
            "SELECT 1 + i / %2, strftime('%Y-%m-%dT%H:%M:%S.000', 1735689600 + i * 6.3072, 'unixepoch'), "
            "'Load ' || (i % 97), 'C' || (i % 13), 10, (i * 7919 % 100000) / 100.0 FROM n")
                          .arg(kEvents - 1).arg(kEvents / kDownloads));
        execOrDie(q, QStringLiteral("COMMIT"));
        execOrDie(q, QStringLiteral("PRAGMA journal_mode = WAL"));
    });
    std::printf("built %d events, %d downloads (%.0f MB) in %.1f s\n", kEvents, kDownloads,
                double(QFile(path).size()) / 1e6, double(t.elapsed()) / 1000);
}

QString freshCopy(const QString &base, const QString &name)
{
    const QString copy = QFileInfo(base).absolutePath() + u'/' + name;
    QFile::remove(copy);
    if (!QFile::copy(base, copy))
        std::exit(1);
    return copy;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/base.mdb");
    build(base);

    // The program: the clear-records command's work through the data module.
    auto runProgram = [&](const QString &copyName) {
        const QString path = freshCopy(base, copyName);
        dv::FileRegistryStore reg(dir.path() + QStringLiteral("/config"));
        QuietPrompter prompter;
        dv::tInfo info(reg, prompter);
        dv::TdmDataBase db(info, prompter);
        db.OpenDBConnection(path);
        db.L3EventTbl.open();
        db.L3DownLoadTbl.open();
        dv::RecordClearing clearing(db, prompter);
        QElapsedTimer t;
        t.start();
        const dv::RecordClearing::Result r = clearing.run(kFrom, kTo);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        QElapsedTimer reclaim;
        reclaim.start();
        db.ReclaimFreeSpace(true);
        std::printf("program: %d events, %d downloads in %.0f ms; space given back afterwards in %.0f ms "
                    "(steps of %d pages)\n",
                    r.events, r.downloads, ms, double(reclaim.nsecsElapsed()) / 1e6,
                    dv::SpaceReclaimer::kPagesPerStep);
        QFile::remove(path);
        return ms;
    };

    // The same two deletes written directly for the engine.
    auto runDirect = [&](const QString &copyName) {
        int events = 0, downloads = 0;
        const QString path = freshCopy(base, copyName);
        const double ms = onConnection(path, [&](QSqlQuery &q) {
            events = execOrDie(
                q, QStringLiteral("DELETE FROM EventTable WHERE DateTime >= '2025-03-01' AND DateTime < '2025-04-01'"));
            downloads = execOrDie(q, QStringLiteral("DELETE FROM DownloadReqTable WHERE NOT EXISTS (SELECT 1 FROM "
                                                    "EventTable e WHERE e.DownLoad = DownloadReqTable.DownLoad)"));
        });
        std::printf("direct:  %d events, %d downloads in %.0f ms\n", events, downloads, ms);
        QFile::remove(path);
        return ms;
    };

    // Each twice, in the order P D D P, and the best of each kept, so neither
    // gains from running first or last on a busy machine.
    double program = runProgram(QStringLiteral("p1.mdb"));
    double raw = runDirect(QStringLiteral("d1.mdb"));
    raw = std::min(raw, runDirect(QStringLiteral("d2.mdb")));
    program = std::min(program, runProgram(QStringLiteral("p2.mdb")));

    // The design's text comparison, as Jet would run it: every row formatted.
    int textEvents = 0;
    const double text = onConnection(freshCopy(base, QStringLiteral("text.mdb")), [&](QSqlQuery &q) {
        textEvents = execOrDie(q, QStringLiteral("DELETE FROM EventTable WHERE strftime('%Y/%m/%d', DateTime) "
                                                 "BETWEEN '2025/03/01' AND '2025/03/31'"));
    });

    std::printf("\nclear one month of %d events:\n", kEvents);
    std::printf("  program (design texts, rewritten; both deletes + tables reopened): %8.1f ms\n", program);
    std::printf("  direct SQL (range on DateTime + NOT EXISTS):                         %8.1f ms\n", raw);
    std::printf("  ratio program / direct:                                              %8.2f  (goal <= 1.2)\n",
                program / raw);
    std::printf("  design's FORMAT text comparison, event delete alone (%d events):  %8.1f ms\n", textEvents, text);
    return 0;
}
