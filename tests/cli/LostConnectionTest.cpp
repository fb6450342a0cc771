// The server connection cut while an import writes (pg_terminate_backend from
// another session): nothing of the file is stored, the file stays where it
// was, and the program says what happened in plain words.
#include "support/Engine.h"
#include "support/FixtureLog.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {
namespace {

// Large enough that the import is still writing when its connection is cut.
constexpr int kRecords = 500'000;

// Cuts every connection of the program to the database as soon as one of them
// is writing the file's events; the number cut, 0 when the import ended first.
int cutWhileWriting(const QString &location, QProcess &import)
{
    int cut = 0;
    const QString name = QStringLiteral("watch");
    {
        QSqlDatabase watch = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        dvtest::configureServerConnection(watch, location);
        EXPECT_TRUE(watch.open()) << watch.lastError().text().toStdString();
        QSqlQuery q(watch);
        while (cut == 0 && !import.waitForFinished(2)) {
            // backend_xid is set once a transaction has written something.
            const bool ran = q.exec(QStringLiteral(
                "SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                "current_database() AND pid <> pg_backend_pid() AND backend_xid IS NOT NULL "
                "AND query ILIKE '%EventTable%') AS cut"));
            EXPECT_TRUE(ran) << q.lastError().text().toStdString();
            if (!ran || !q.next())
                break;
            if (q.value(0).toInt() > 0) {
                // The program's other connections go too: the whole link is lost.
                cut = q.value(0).toInt();
                q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                      "current_database() AND pid <> pg_backend_pid()"));
            }
        }
        q.finish();
        watch.close();
    }
    QSqlDatabase::removeDatabase(name);
    return cut;
}

// An import of one large file whose connection is cut while it writes.
class LostConnection : public dvtest::EngineTest {
protected:
    QTemporaryDir dir;
    QByteArray bytes = fixture::goodRecords(kRecords);
    QString file = dvtest::writeFile(dir.path() + QStringLiteral("/EXCAVATOR/EXLOG0457_1.exs"), bytes);
    QString backup = dvtest::documents() + QStringLiteral("/VidedorovIzarir/__backup");
    QString out, err; // what the program printed
    int status = -1;

    // Runs the import (Backup On Read is on: a file read whole would leave
    // its folder) and cuts its connection; false when that could not be done.
    bool importAndCut(const QString &location)
    {
        QDir(backup).removeRecursively();
        QDir().mkpath(backup);
        QProcess import;
        import.start(QStringLiteral(DORVANEL_CLI), {QStringLiteral("import"), QStringLiteral("--db"), location, file});
        if (!import.waitForStarted(10000))
            return false;
        const int cut = cutWhileWriting(location, import);
        EXPECT_TRUE(import.waitForFinished(120000));
        EXPECT_GT(cut, 0) << "the import ended before its connection could be cut";
        out = QString::fromLocal8Bit(import.readAllStandardOutput());
        err = QString::fromLocal8Bit(import.readAllStandardError());
        status = import.exitStatus() == QProcess::NormalExit ? import.exitCode() : -1;
        return cut > 0;
    }
};

TEST_P(LostConnection, anImportWhoseConnectionIsCutStoresNothingOfTheFileAndLeavesIt)
{
    const dvtest::FreshDb db(engine());
    ASSERT_TRUE(importAndCut(db.location()));
    EXPECT_EQ(status, 1) << qPrintable(out + err);
    EXPECT_TRUE((out + err).contains(QStringLiteral("EXLOG0457_1.exs"))) << qPrintable(out + err);
    EXPECT_TRUE((out + err).contains(QStringLiteral("connection"), Qt::CaseInsensitive)) << qPrintable(out + err);
    for (const char *table : {"DownloadReqTable", "EventTable", "ImportLedger"})
        EXPECT_EQ(dvtest::sqlRows(db.location(), {QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)}),
                  (QList<QVariantList>{{0}}))
            << table;
    EXPECT_EQ(dvtest::readFile(file), bytes);
    EXPECT_TRUE(QDir(backup).isEmpty());
}

TEST_P(LostConnection, theCutIsToldInTheProgramsOwnWordsWithoutDriverChatter)
{
    const dvtest::FreshDb db(engine());
    ASSERT_TRUE(importAndCut(db.location()));
    EXPECT_FALSE(err.isEmpty());
    for (const QString &line : err.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("dorvanel-cli: "))) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Server, LostConnection, ::testing::Values(dvtest::Engine::PostgreSQL), dvtest::engineName);

} // namespace
} // namespace dv
