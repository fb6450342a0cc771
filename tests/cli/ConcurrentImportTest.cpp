// Several programs importing into one server database at once: every file
// becomes one download of its own number with all its events, none lost or
// doubled.
#include "support/Engine.h"
#include "support/FixtureLog.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dv {
namespace {

// The final counts follow from these: four processes of fifty files give 200 files, and twenty
// records each give 4000 events.
constexpr int kProcesses = 4;
constexpr int kFilesEach = 50;
constexpr int kRecordsPerFile = 20;

// Adds nothing of its own; the engine under test comes from the dvtest::EngineTest parameter
// through engine().
class ConcurrentImport : public dvtest::EngineTest {};

TEST_P(ConcurrentImport, fourProgramsStoreEveryFileOnceUnderANumberOfItsOwn)
{
    // All four processes and every query below use db.location(), so they all share this one
    // server database.
    const dvtest::FreshDb db(engine());
    QTemporaryDir dir;
    // File k: unit serial 1000 + k, load ids from 1 + k * kRecordsPerFile, so
    // every file and every event is told apart.
    QList<QStringList> batches(kProcesses);
    QStringList expected;
    for (int p = 0; p < kProcesses; ++p) {
        for (int f = 0; f < kFilesEach; ++f) {
            // k numbers the files 0 to 199 across all processes. For example, process 1, file 0 is
            // k = 50: serial 1050 with load ids 1001 to 1020.
            const int k = p * kFilesEach + f;
            const int first = 1 + k * kRecordsPerFile;
            // Each process writes into its own subfolder P0 to P3, so no two batches ever share a
            // file path.
            batches[p] << dvtest::writeFile(dir.path() + QStringLiteral("/P%1/EXLOG%2_1.exs").arg(p).arg(1000 + k),
                                            fixture::goodRecords(kRecordsPerFile, std::uint16_t(first)));
            // expected is filled in k order, which is also serial order. That matches the ORDER BY
            // d.CraneID used for stored below.
            expected << QStringLiteral("%1:%2:%3-%4").arg(1000 + k).arg(kRecordsPerFile).arg(first).arg(
                            first + kRecordsPerFile - 1);
        }
    }

    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QStringList &files : batches) {
        // Every process is started before any is waited on, so the four imports run against the
        // database at the same time.
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(DORVANEL_CLI),
                 QStringList{QStringLiteral("import"), QStringLiteral("--db"), db.location(), QStringLiteral("--keep")}
                     + files);
        ASSERT_TRUE(p->waitForStarted(10000));
        runs.push_back(std::move(p));
    }
    for (const auto &p : runs) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // One line on standard output per imported file is expected, fifty per process.
        EXPECT_EQ(p->readAllStandardOutput().count('\n'), kFilesEach);
    }

    // "serial:events:lowest-highest load id" of every download.
    QStringList stored;
    // The LEFT JOIN keeps a download that has no events. It would show count 0 and so fail the
    // comparison, rather than drop out of the list unseen.
    for (const QVariantList &r : dvtest::sqlRows(db.location(), {QStringLiteral(
             "SELECT d.CraneID, count(e.ErrorStr), min(CAST(e.ErrorStr AS INTEGER)), max(CAST(e.ErrorStr AS INTEGER)) "
             "FROM DownloadReqTable d LEFT JOIN EventTable e ON e.DownLoad = d.DownLoad "
             "GROUP BY d.DownLoad, d.CraneID ORDER BY d.CraneID")}))
        stored << QStringLiteral("%1:%2:%3-%4").arg(r[0].toString()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toInt());
    EXPECT_EQ(stored, expected);

    const int files = kProcesses * kFilesEach;
    // A row count equal to the count of distinct DownLoad values means no download number was
    // handed out twice.
    EXPECT_EQ(dvtest::sqlRows(db.location(), {QStringLiteral("SELECT count(*), count(DISTINCT DownLoad) FROM DownloadReqTable")}),
              (QList<QVariantList>{{files, files}}));
    // Load ids are unique across all files, so a doubled event would push count(*) above
    // count(DISTINCT ErrorStr).
    EXPECT_EQ(dvtest::sqlRows(db.location(), {QStringLiteral("SELECT count(*), count(DISTINCT ErrorStr) FROM EventTable")}),
              (QList<QVariantList>{{files * kRecordsPerFile, files * kRecordsPerFile}}));
    // This catches events left under a download number that no DownloadReqTable row holds.
    EXPECT_EQ(dvtest::sqlRows(db.location(), {QStringLiteral("SELECT count(*) FROM EventTable WHERE DownLoad NOT IN "
                                                             "(SELECT DownLoad FROM DownloadReqTable)")}),
              (QList<QVariantList>{{0}}));
    // The ledger must hold exactly one row per file, with no Sha256 value repeated.
    EXPECT_EQ(dvtest::sqlRows(db.location(), {QStringLiteral("SELECT count(*), count(DISTINCT Sha256) FROM ImportLedger")}),
              (QList<QVariantList>{{files, files}}));
}

// Only the PostgreSQL engine is instantiated for this suite.
INSTANTIATE_TEST_SUITE_P(Server, ConcurrentImport, ::testing::Values(dvtest::Engine::PostgreSQL), dvtest::engineName);

} // namespace
} // namespace dv
