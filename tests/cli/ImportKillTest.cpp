// The import killed outright (SIGKILL) at many moments: whatever it was doing,
// each file's download row and its events are in the database together or
// not at all.
#include "support/FixtureLog.h"

#include "db/CreateDatabase.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace dv {
namespace {

constexpr int kRecordsPerFile = 100'000;
constexpr int kFiles = 3;

QProcess *startImport(const QString &db, const QStringList &files)
{
    auto *p = new QProcess;
    p->start(QStringLiteral(DORVANEL_CLI),
             QStringList{QStringLiteral("import"), QStringLiteral("--db"), db, QStringLiteral("--keep")} + files);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

TEST(ImportKill, aKilledImportLeavesNoDownloadWithoutAllItsEvents)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) // each file its own bytes: the same bytes would be one file read twice
        files << dvtest::writeFile(dir.path() + QStringLiteral("/EXLOG%1_1.exs").arg(1000 + i),
                                   fixture::goodRecords(kRecordsPerFile, std::uint16_t(1 + i)));

    // One run to the end tells how long a whole import takes here.
    const QString whole = dir.path() + QStringLiteral("/whole.db");
    dv::createDatabase(whole);
    QElapsedTimer clock;
    clock.start();
    {
        std::unique_ptr<QProcess> p(startImport(whole, files));
        ASSERT_TRUE(p->waitForFinished(120000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const qint64 full = std::max<qint64>(clock.elapsed(), 50);

    // Kill points spread over the whole run: file walks, writes, commits, between files.
    for (const int percent : {5, 20, 35, 50, 65, 80, 95}) {
        const QString db = dir.path() + QStringLiteral("/killed%1.db").arg(percent);
        dv::createDatabase(db);
        std::unique_ptr<QProcess> p(startImport(db, files));
        QThread::msleep(static_cast<unsigned long>(full * percent / 100));
        p->kill(); // SIGKILL: no handler, no cleanup
        p->waitForFinished(10000);

        const auto rows = dvtest::sqlRows(db, {QStringLiteral(
            "SELECT d.DownLoad, (SELECT count(*) FROM EventTable e WHERE e.DownLoad = d.DownLoad) "
            "FROM DownloadReqTable d ORDER BY d.DownLoad")});
        std::fprintf(stderr, "killed at %d%%: %d downloads\n", percent, int(rows.size()));
        for (const QVariantList &r : rows)
            EXPECT_EQ(r[1].toInt(), kRecordsPerFile) << "download " << r[0].toInt() << " killed at " << percent << "%";
        const auto orphans = dvtest::sqlRows(db, {QStringLiteral(
            "SELECT count(*) FROM EventTable WHERE DownLoad NOT IN (SELECT DownLoad FROM DownloadReqTable)")});
        EXPECT_EQ(orphans.value(0).value(0).toInt(), 0) << "killed at " << percent << "%";
        EXPECT_EQ(dvtest::sqlRows(db, {QStringLiteral("PRAGMA integrity_check")}).value(0).value(0).toString(),
                  QStringLiteral("ok"))
            << "killed at " << percent << "%";
    }
}

} // namespace
} // namespace dv
