// A real `dorvanel-cli import` crashed (SIGKILL at a named point), starved of
// disk space, or run twice at once: nothing stored is lost, a file is never
// stored twice, and the log file is whole in one place or the other.
#include "support/FixtureLog.h"

#include "db/CreateDatabase.h"
#include "support/Engine.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace dv {
namespace {

// `crashed` is true when the process ended abnormally, such as by a kill, and `status` is then -1.
struct Outcome {
    bool crashed = false;
    int status = -1;
    QString err;
};

// Returns a heap-allocated QProcess that the caller owns. `DORVANEL_KILL_AT` is added to a copy of
// the system environment only when a point is named, so an empty `killAt` runs the import
// normally.
QProcess *start(const QStringList &args, const QByteArray &killAt = {})
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!killAt.isEmpty())
        env.insert(QStringLiteral("DORVANEL_KILL_AT"), QString::fromLatin1(killAt));
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(DORVANEL_CLI), QStringList{QStringLiteral("import")} + args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

// Waits up to 120 seconds for the larger fixtures. stderr is read after the wait, so everything
// the process wrote is collected.
Outcome finish(QProcess &p)
{
    EXPECT_TRUE(p.waitForFinished(120000));
    Outcome r;
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.status = r.crashed ? -1 : p.exitCode();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The unique_ptr deletes the process once its outcome has been read.
Outcome cli(const QStringList &args, const QByteArray &killAt = {})
{
    const std::unique_ptr<QProcess> p(start(args, killAt));
    return finish(*p);
}

// "events per download", in download order.
QStringList downloads(const QString &db)
{
    QStringList out;
    // Only the event count of each download is kept, in download order. For example, one download
    // of 2000 events gives {"2000"}.
    for (const QVariantList &r : dvtest::sqlRows(db, {QStringLiteral(
             "SELECT (SELECT count(*) FROM EventTable e WHERE e.DownLoad = d.DownLoad) "
             "FROM DownloadReqTable d ORDER BY d.DownLoad")}))
        out << r[0].toString();
    return out;
}

// An unreadable or missing file gives an empty value, which never equals a real SHA-256, so a
// missing backup fails the comparison.
QByteArray sha(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A small tmpfs mounted for the test and unmounted however it ends; only
// root may mount, so without it the test says why it does not run.
class Tmpfs {
public:
    // The mount point is created even when mounting fails, so later path use does not fail for
    // that reason. `at_` is set only after a successful mount, and `mounted()` and the destructor
    // both depend on that.
    Tmpfs(const QString &at, const char *size)
    {
        QDir().mkpath(at);
        if (::geteuid() != 0) {
            why_ = "needs root to mount a tmpfs";
            return;
        }
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options.constData()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        at_ = QFile::encodeName(at);
    }
    ~Tmpfs()
    {
        // MNT_DETACH unmounts lazily, so the unmount goes through even if a file on it is still
        // open.
        if (!at_.isEmpty())
            ::umount2(at_.constData(), MNT_DETACH);
    }
    // Copying is deleted, so a mount is unmounted exactly once.
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;
    bool mounted() const { return !at_.isEmpty(); }
    const std::string &why() const { return why_; }

private:
    QByteArray at_;
    std::string why_;
};

// `db` is a fresh database on the engine; none is made without `makeDb`.
struct Office {
    QTemporaryDir dir;
    std::unique_ptr<dvtest::FreshDb> fresh;
    QString db;
    QString stick = dir.path() + QStringLiteral("/EXCAVATOR");
    QString backup = dvtest::documents() + QStringLiteral("/VidedorovIzarir/__backup");

    // With `makeDb` false, `fresh` stays null and `db` empty. The tests that pass false create
    // their own databases.
    explicit Office(dvtest::Engine engine, bool makeDb = true)
    {
        if (makeDb) {
            fresh = std::make_unique<dvtest::FreshDb>(engine);
            db = fresh->location();
        }
        QDir(backup).removeRecursively();
        QDir().mkpath(backup);
    }
    // In the tmpfs tests, the Tmpfs object is declared after the Office, so it is unmounted before
    // this removes the folder.
    ~Office() { QDir(backup).removeRecursively(); }
    QString log(const QString &name, const QByteArray &bytes) { return dvtest::writeFile(stick + u'/' + name, bytes); }
};

class ImportCrash : public dvtest::EngineTest {};
// A database file on a disk of its own.
class ImportCrashFile : public ImportCrash {};

// At the "stored" point the events are committed but the file has not moved. The next run has to
// recognise the file as stored and only finish the move.
TEST_P(ImportCrash, killedBetweenCommitAndMoveTheNextRunOnlyMovesTheFile)
{
    Office o(engine());
    const QByteArray bytes = fixture::goodRecords(2000);
    const QString file = o.log(QStringLiteral("EXLOG0457_1.exs"), bytes);

    const Outcome killed = cli({QStringLiteral("--db"), o.db, file}, "stored");
    ASSERT_TRUE(killed.crashed) << killed.err.toStdString();
    EXPECT_EQ(downloads(o.db), QStringList{"2000"});
    EXPECT_EQ(dvtest::readFile(file), bytes) << "not yet moved";

    const Outcome again = cli({QStringLiteral("--db"), o.db, file});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    // The second run adds no second download.
    EXPECT_EQ(downloads(o.db), QStringList{"2000"}) << "stored once";
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(dvtest::readFile(o.backup + QStringLiteral("/EXLOG0457_1.E~S")), bytes);
}

TEST_P(ImportCrash, aBackupAcrossFileSystemsKilledAnywhereKeepsTheFileWholeAndIsFinishedNextTime)
{
    // A tmpfs mounted over the backup folder puts the backup on another file system from the log
    // folder.
    Office o(engine(), false);
    const Tmpfs backupDisk(o.backup, "16m");
    if (!backupDisk.mounted())
        GTEST_SKIP() << backupDisk.why();
    // Several copy buffers long, so "copying" stops with part of it copied.
    const QByteArray bytes = fixture::goodRecords(30000);
    const QString backup = o.backup + QStringLiteral("/EXLOG0457_1.E~S");
    // Each kill point gets its own fresh database and a rewritten source file, because the
    // previous pass moved the file away.
    for (const char *point : {"copying", "copied", "renamed"}) {
        SCOPED_TRACE(point);
        const dvtest::FreshDb fresh(engine());
        const QString db = fresh.location();
        const QString file = o.log(QStringLiteral("EXLOG0457_1.exs"), bytes);

        const Outcome killed = cli({QStringLiteral("--db"), db, file}, point);
        ASSERT_TRUE(killed.crashed) << killed.err.toStdString();
        // Whole in at least one place; the final name never holds a part.
        const bool sourceWhole = dvtest::readFile(file) == bytes;
        const bool backupWhole = dvtest::readFile(backup) == bytes;
        EXPECT_TRUE(sourceWhole || backupWhole);
        EXPECT_TRUE(!QFile::exists(backup) || backupWhole);

        const Outcome next = cli({QStringLiteral("--db"), db, file});
        EXPECT_EQ(next.status, 0) << next.err.toStdString();
        EXPECT_EQ(downloads(db), QStringList{"30000"}) << "stored once";
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(sha(backup), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        // No temporary or partial copies remain beside the finished backup.
        EXPECT_EQ(QDir(o.backup).entryList(QDir::Files), QStringList{"EXLOG0457_1.E~S"}) << "nothing left over";
        // The backup is cleared so the next kill point starts from an empty folder.
        QFile::remove(backup);
    }
}

TEST_P(ImportCrashFile, aDiskFillingMidImportLeavesNothingOfTheFile)
{
    Office o(engine(), false);
    const QString disk = o.dir.path() + QStringLiteral("/disk");
    // A 512k disk holds the database, so writing 60000 events runs out of space partway through.
    const Tmpfs small(disk, "512k");
    if (!small.mounted())
        GTEST_SKIP() << small.why();
    const QString db = disk + QStringLiteral("/events.db");
    dv::createDatabase(db);
    const QByteArray bytes = fixture::goodRecords(60000); // far more events than the disk holds
    const QString file = o.log(QStringLiteral("EXLOG0457_1.exs"), bytes);

    const Outcome r = cli({QStringLiteral("--db"), db, file});

    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("disk is full")) && r.err.contains(QStringLiteral("Nothing of this file was stored")))
        << r.err.toStdString();
    // The failed file leaves neither a download row nor any events.
    EXPECT_TRUE(downloads(db).isEmpty()) << "no download row left";
    EXPECT_EQ(dvtest::sqlRows(db, {QStringLiteral("SELECT count(*) FROM EventTable")}).value(0).value(0).toInt(), 0);
    EXPECT_EQ(dvtest::readFile(file), bytes) << "the file stays where it was";
    EXPECT_FALSE(QFile::exists(o.backup + QStringLiteral("/EXLOG0457_1.E~S")));
}

TEST_P(ImportCrash, twoImportsOfLargeFilesIntoOneDatabaseAtOnceBothStore)
{
    Office o(engine());
    constexpr int kRecords = 300'000; // each import takes about a second here
    // The two files are made with different second arguments, so they are two distinct files and
    // not one file read twice.
    const QString a = o.log(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(kRecords, 1));
    const QString b = o.log(QStringLiteral("EXLOG0458_1.exs"), fixture::goodRecords(kRecords, 2));

    // Both processes start before either is waited on, so their imports overlap.
    const std::unique_ptr<QProcess> first(start({QStringLiteral("--db"), o.db, QStringLiteral("--keep"), a}));
    const std::unique_ptr<QProcess> second(start({QStringLiteral("--db"), o.db, QStringLiteral("--keep"), b}));
    const Outcome ra = finish(*first);
    const Outcome rb = finish(*second);

    EXPECT_EQ(ra.status, 0) << ra.err.toStdString();
    EXPECT_EQ(rb.status, 0) << rb.err.toStdString();
    EXPECT_EQ(downloads(o.db), (QStringList{QString::number(kRecords), QString::number(kRecords)}));
    // The rows are ordered by crane because which import got download 1 depends on timing.
    const auto crane = dvtest::sqlRows(o.db, {QStringLiteral("SELECT CraneID FROM DownloadReqTable ORDER BY CraneID")});
    ASSERT_EQ(crane.size(), 2);
    EXPECT_EQ(crane[0][0].toString(), QStringLiteral("0457"));
    EXPECT_EQ(crane[1][0].toString(), QStringLiteral("0458"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportCrash, dvtest::bothEngines(), dvtest::engineName);
// The disk-full test mounts its own disk for a database file, so only SQLite runs it.
INSTANTIATE_TEST_SUITE_P(File, ImportCrashFile, ::testing::Values(dvtest::Engine::SQLite), dvtest::engineName);

} // namespace
} // namespace dv
