/*
 * Runs the command-line `import` as a child process against a fresh database and checks what it
 * prints, its exit status, the download rows it stores and where the log files end up. The `cli`
 * helper runs one import and gathers its status, stdout lines and stderr. The `downloads` helper
 * reads back the stored result as one string per download. `Folder` gives each test a fresh
 * database, a temporary log folder and an emptied backup folder. `ImportCli` runs on both engines,
 * while `ImportCliFile` runs only on SQLite because its test holds a SQLite write lock from a
 * second connection.
 */
#include "support/FixtureLog.h"

#include "platform/FileRegistryStore.h"
#include "platform/StreamPrompter.h"
#include "settings/L3Registry.h"
#include "support/Engine.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

namespace dv {

using fixture::Rec;

namespace {

// Result of one run; `status` stays -1 when the process did not exit normally, so a crash never
// passes as exit code 0.
struct CliRun {
    int status = -1;
    QStringList out; // stdout lines
    QString err;
};

// Puts `import` in front of the given arguments and waits up to 60 seconds. A failed wait is
// recorded as a test failure, but the output is still collected so the test can report it.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVANEL_CLI), QStringList{QStringLiteral("import")} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CliRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // SkipEmptyParts drops blank lines and the trailing newline, so "a\n\nb\n" becomes {"a", "b"},
    // and tests can compare whole line lists.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// "DownLoad:CraneID:number of events" per download.
QStringList downloads(const QString &dbPath)
{
    QStringList out;
    // The correlated subquery counts 0 for a download without events, so an empty file still shows
    // up. For example, "3:0459:0" is download 3, crane 0459, no events.
    const auto rows = dvtest::sqlRows(dbPath, {QStringLiteral(
        "SELECT d.DownLoad, d.CraneID, (SELECT count(*) FROM EventTable e "
        "WHERE e.DownLoad = d.DownLoad) FROM DownloadReqTable d ORDER BY d.DownLoad")});
    for (const QVariantList &r : rows)
        out << QStringLiteral("%1:%2:%3").arg(r[0].toInt()).arg(r[1].toString()).arg(r[2].toInt());
    return out;
}

// Members are set up in declaration order, so `fresh` exists before `db` reads its location. The
// backup folder is shared between tests, which is why the constructor empties it.
struct Folder {
    dvtest::FreshDb fresh;
    QTemporaryDir dir;
    QString db = fresh.location();
    QString logs = dir.path() + QStringLiteral("/EXCAVATOR");
    QString backup = dvtest::documents() + QStringLiteral("/VidedorovIzarir/__backup");

    explicit Folder(dvtest::Engine engine) : fresh(engine)
    {
        // Removing and then recreating the folder leaves it present and empty, so backups from
        // earlier tests cannot satisfy the checks below.
        QDir(backup).removeRecursively();
        QDir().mkpath(backup);
    }
    QString log(const QString &name, const QByteArray &bytes) { return dvtest::writeFile(logs + u'/' + name, bytes); }
};

// `ImportCliFile` is a separate fixture only so it can be instantiated for SQLite alone.
class ImportCli : public dvtest::EngineTest {};
class ImportCliFile : public ImportCli {};

TEST_P(ImportCli, aFolderOfFilesGivesOneDownloadPerFile)
{
    Folder f(engine());
    // The third file is empty. It still gets its own download, with 0 events.
    const QStringList files{f.log(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(3)),
                            f.log(QStringLiteral("EXLOG0458_1.exs"), fixture::goodRecords(2)),
                            f.log(QStringLiteral("EXLOG0459_1.exs"), {})};
    const CliRun r = cli(QStringList{QStringLiteral("--db"), f.db} << files);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, (QStringList{"3 Records were read into Database", "2 Records were read into Database",
                                  "0 Records were read into Database"}));
    // Downloads are numbered in the order the files were given, and each crane id matches the four
    // digits in its file name.
    EXPECT_EQ(downloads(f.db), (QStringList{"1:0457:3", "2:0458:2", "3:0459:0"}));
    // Backup On Read is on by default: clean files leave the folder.
    EXPECT_TRUE(QDir(f.logs).isEmpty());
    // The backup keeps the file's base name with the E~S extension.
    EXPECT_TRUE(QFile::exists(f.backup + QStringLiteral("/EXLOG0458_1.E~S")));
}

TEST_P(ImportCli, problemsArePrintedAndGiveStatus1)
{
    Folder f(engine());
    // The twelve zero bytes after the two records make the import report an error in record 1,
    // while it still counts 2 records read, as the expected output shows.
    const QByteArray bad = Rec{}.load(1, 1).bytes() + Rec{}.term(0).bytes() + QByteArray(12, '\0');
    const QString badFile = f.log(QStringLiteral("EXLOG0457_1.exs"), bad);
    const QString good = f.log(QStringLiteral("EXLOG0458_1.exs"), fixture::goodRecords(1));

    // `--keep` leaves both files in place, so `badFile` can be offered again below.
    CliRun r = cli({QStringLiteral("--db"), f.db, QStringLiteral("--keep"), badFile, good});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, (QStringList{"Error Reading Data in Record 1", "2 Records were read into Database",
                                  "1 Records were read into Database"}));
    EXPECT_TRUE(QFile::exists(good)); // --keep

    // A file already read is skipped with a line saying so, unless --again.
    r = cli({QStringLiteral("--db"), f.db, QStringLiteral("--keep"), badFile});
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.out.size(), 1);
    EXPECT_TRUE(r.out.front().startsWith(QStringLiteral("EXLOG0457_1.exs was already read into the database on ")));
    EXPECT_TRUE(r.out.front().endsWith(QStringLiteral(" as download 1. Read it again?")));
    // The bad file's download holds 1 event even though 2 records were reported read.
    EXPECT_EQ(downloads(f.db), (QStringList{"1:0457:1", "2:0458:1"}));

    // Suppressed warnings are silent and still a problem; the setting is not stored.
    r = cli({QStringLiteral("--db"), f.db, QStringLiteral("--suppress-warnings"), QStringLiteral("--again"), badFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QStringList{"2 Records were read into Database"});
    // The settings are read back through the same registry store the program uses, to check that
    // the suppress flag was not written.
    dv::FileRegistryStore store;
    dv::StreamPrompter quiet;
    tInfo info(store, quiet);
    info.RegPath = QString::fromLatin1(kSettingsKeyPath);
    EXPECT_FALSE(info.flag(ivSUPPRESSWARNINGS));
    EXPECT_EQ(downloads(f.db), (QStringList{"1:0457:1", "2:0458:1", "3:0457:1"}));
}

TEST_P(ImportCli, anErrorEndsTheRunWithItsMessage)
{
    Folder f(engine());
    const QString first = f.log(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(1) + Rec{}.at(24, 0, 0).bytes());
    const QString second = f.log(QStringLiteral("EXLOG0458_1.exs"), fixture::goodRecords(1));
    CliRun r = cli({QStringLiteral("--db"), f.db, first, second});
    EXPECT_EQ(r.status, 1);
    // The error box goes to stdout as two lines, and its details go to stderr.
    ASSERT_EQ(r.out.size(), 2); // the box, printed as two lines
    EXPECT_EQ(r.out[0], QStringLiteral("Reading of ") + first + QStringLiteral(" stopped at Record 1: its time 24:00:00 is not a time of day."));
    EXPECT_EQ(r.out[1], QStringLiteral("1 record was stored in the Database; the file was left in place."));
    EXPECT_TRUE(r.err.contains(QStringLiteral("EXLOG0457_1.exs"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Invalid argument to time encode"))) << r.err.toStdString();
    // The run stops at the bad row: rows stored before it stay, the second file is never read, and
    // the first file is left in place.
    EXPECT_EQ(downloads(f.db), QStringList{"1:0457:1"}); // the row before the bad one stays; the next file is not read
    EXPECT_TRUE(QFile::exists(first));

    // A missing log file is a run problem (status 1), not a usage error (status 2).
    r = cli({QStringLiteral("--db"), f.db, f.logs + QStringLiteral("/missing.exs")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("missing.exs"))) << r.err.toStdString();
}

TEST_P(ImportCli, usageErrorsAndUnopenableDatabasesGiveStatus2)
{
    Folder f(engine());
    const QString log = f.log(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(1));
    const QString notADb = dvtest::writeFile(f.dir.path() + QStringLiteral("/notes.txt"), "hello");
    // Same server URL with only the path changed, so the server can be reached but the named
    // database does not exist.
    QUrl noSuchDatabase(f.db);
    noSuchDatabase.setPath(QStringLiteral("/dvt_no_such_database"));
    // No arguments, no files, `--db` without a value, an unknown option, an absent file, a text
    // file, a port with no server, and a missing database each have to give status 2 and a message
    // on stderr.
    const QStringList cases[] = {
        {},
        {QStringLiteral("--db"), f.db},
        {QStringLiteral("--db")},
        {QStringLiteral("--bogus"), log},
        {QStringLiteral("--db"), f.dir.path() + QStringLiteral("/absent.db"), log},
        {QStringLiteral("--db"), notADb, log},
        {QStringLiteral("--db"), QStringLiteral("postgresql://postgres@127.0.0.1:1/events"), log}, // no server there
        {QStringLiteral("--db"), onServer() ? noSuchDatabase.toString() : f.db + QStringLiteral(".absent"), log},
    };
    for (const QStringList &args : cases) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(u' ').toStdString();
    }
    // None of the failed runs touched the log file or the database.
    EXPECT_TRUE(QFile::exists(log));
    EXPECT_TRUE(downloads(f.db).isEmpty());
}

// Without `--db`, the program finds the database through the stored settings written here.
TEST_P(ImportCli, withoutDbTheSettingsNameTheDatabase)
{
    Folder f(engine());
    dv::FileRegistryStore store;
    dv::StreamPrompter quiet;
    tInfo info(store, quiet);
    info.RegPath = QString::fromLatin1(kSettingsKeyPath);
    if (f.fresh.onServer()) {
        info.setDatabaseServer(f.db);
    } else {
        // The path is stored with a trailing slash and the name separately. For example
        // "/tmp/x/events.db" becomes "/tmp/x/" and "events.db".
        info.SetVariable(ivDATABASEPATH, QFileInfo(f.db).absolutePath() + u'/');
        info.SetVariable(ivDATABASENAME, QFileInfo(f.db).fileName());
    }
    const CliRun r = cli({f.log(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(2))});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(downloads(f.db), QStringList{"1:0457:2"});
}

// The embedded file's writers take turns; a server's do not wait for each other.
TEST_P(ImportCliFile, anImportWaitsItsTurnWhileAnotherOneWrites)
{
    Folder f(engine());
    const QString a = f.log(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(3));
    const QString b = f.log(QStringLiteral("EXLOG0458_1.exs"), fixture::goodRecords(2, 50));
    // A unique connection name keeps this connection apart from any default connection. It is
    // removed only after the scope ends, when no handle to it remains.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(f.db);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        // Another import in the middle of a long write.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // After COMMIT this row becomes download 1 with crane 9999, so the import's download is
        // number 2.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('9999')")));
        QProcess p;
        p.start(QStringLiteral(DORVANEL_CLI), {QStringLiteral("import"), QStringLiteral("--db"), f.db,
                                               QStringLiteral("--wait"), QStringLiteral("60"), QStringLiteral("--keep"), a});
        ASSERT_TRUE(p.waitForStarted(10000));
        // The import has to keep waiting for the whole 6 seconds and still succeed within its 60
        // second `--wait`.
        QThread::msleep(6000); // longer than a write used to be waited for
        ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(downloads(f.db), (QStringList{"1:9999:0", "2:0457:3"}));

        // A wait that runs out says so and stores nothing of the file.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        const CliRun r = cli({QStringLiteral("--db"), f.db, QStringLiteral("--wait"), QStringLiteral("1"), b});
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.err.contains(QStringLiteral("busy with another import"))) << r.err.toStdString();
        EXPECT_EQ(downloads(f.db), (QStringList{"1:9999:0", "2:0457:3"}));
        // Even without `--keep`, a file of which nothing was stored stays in its folder.
        EXPECT_TRUE(QFile::exists(b));
        // The query is finished and the connection closed before `removeDatabase`, so no open
        // handle remains.
        q.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportCli, dvtest::bothEngines(), dvtest::engineName);
// Only SQLite has the file-level write lock this test relies on.
INSTANTIATE_TEST_SUITE_P(File, ImportCliFile, ::testing::Values(dvtest::Engine::SQLite), dvtest::engineName);

} // namespace

} // namespace dv
