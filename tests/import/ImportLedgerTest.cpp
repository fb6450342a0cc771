// Every log file is read once and whole, and the file moved or deleted
// afterwards is the file that was read.
#include "support/FixtureDb.h"
#include "support/FixtureLog.h"

#include "core/Errors.h"
#include "import/LogFileSnapshot.h"
#include "import/ReadLogFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace dv {

namespace {

QString backupFolder() { return dvtest::documents() + QStringLiteral("/VidedorovIzarir/__backup"); }

void resetBackupFolder()
{
    QDir(backupFolder()).removeRecursively();
    QDir().mkpath(backupFolder());
}

// Bundles a fixture database with a ReadLogFileCommand built on its db, info, prompter and state.
// Members are initialised in declaration order, so f must stay first: folder and cmd both read f
// in their initialisers.
struct Command {
    fixture::Db f;
    explicit Command(dvtest::Engine engine) : f(engine) {}
    QString folder = f.dir.path() + QStringLiteral("/EXCAVATOR");
    ReadLogFileCommand cmd{f.db, f.info, f.prompter, f.state};

    // Puts the log file in the EXCAVATOR subfolder of the fixture's directory and returns the full
    // path the command is given.
    QString write(const QString &name, const QByteArray &bytes) { return dvtest::writeFile(folder + u'/' + name, bytes); }
};

// Counts ImportLedger rows in what is committed. The optional clause is appended verbatim, so it
// must begin with a space, as in " WHERE Pending = 1".
int ledgerRows(const fixture::Db &f, const QString &where = QString())
{
    return f.committed(QStringLiteral("SELECT count(*) FROM ImportLedger") + where).value(0).value(0).toInt();
}

class ImportLedger : public dvtest::EngineTest {};
// Tables made by hand in the embedded engine's own terms, and the file itself.
class ImportLedgerFile : public ImportLedger {};

// The first run stores download 1. A second run of the same path asks first, and the default No
// returns false without adding a row. The same bytes under a new name count as the same file.
// Answering Yes stores download 2, with a second ledger row.
TEST_P(ImportLedger, aFileAlreadyReadIsOnlyReadAgainWhenTheOperatorSaysYes)
{
    resetBackupFolder();
    Command c(engine());
    c.f.set(ivBACKUPONREADLOGFILE, false);
    const QString path = c.write(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(3));
    ASSERT_TRUE(c.cmd.run({path}));
    ASSERT_EQ(c.f.downloads(), QStringList{"1:0457"});
    // Clears the prompter so that shown() holds only what the next run asks.
    c.f.prompter.clear();

    // The default answer (No) leaves the database as it was.
    EXPECT_FALSE(c.cmd.run({path}));
    EXPECT_EQ(c.f.downloads(), QStringList{"1:0457"});
    ASSERT_EQ(c.f.prompter.shown().size(), 1);
    const dv::Prompt &box = c.f.prompter.shown().front();
    // The prompt names the day of the first read in yyyy-MM-dd form. The expected text is built
    // from today's date in that format.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("EXLOG0457_1.exs was already read into the database on ") + today))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QStringLiteral(" as download 1. Read it again?"))) << box.text.toStdString();
    EXPECT_EQ(box.buttons, dv::mbYes | dv::mbNo);
    EXPECT_EQ(box.defaultButton, dv::mbNo);

    // The same bytes under another name are the same file.
    const QString copy = c.write(QStringLiteral("EXLOG0457_2.exs"), fixture::goodRecords(3));
    c.f.prompter.clear();
    // Queues Yes as the answer to the next prompt only.
    c.f.prompter.answerNext(dv::mbYes);
    EXPECT_TRUE(c.cmd.run({copy}));
    EXPECT_EQ(c.f.downloads(), (QStringList{"1:0457", "2:0457"}));
    EXPECT_EQ(c.f.eventLoadIds(2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(ledgerRows(c.f), 2);

    // Asked no more once told to read again.
    c.f.prompter.clear();
    // The flag stays set on cmd, so this third read of the original path stores download 3 with no
    // question. Only the summary box is left.
    c.cmd.setReadAgain(true);
    EXPECT_TRUE(c.cmd.run({path}));
    EXPECT_EQ(c.f.downloads().size(), 3);
    EXPECT_EQ(c.f.boxes(), QStringList{"P:3 Records were read into Database"});
}

// Stops the command right after the commit, as a crash there would.
class CrashAfterCommit : public ImportObserver {
public:
    void fileStored(const QString &) override { throw std::runtime_error("power cut"); }
};

TEST_P(ImportLedger, aCrashBetweenCommitAndMoveIsFinishedWithoutASecondDownload)
{
    // Runs once with backup (the file is moved to the backup folder) and once with delete. The two
    // settings are always opposite.
    for (const bool backup : {true, false}) {
        resetBackupFolder();
        Command c(engine());
        c.f.set(ivBACKUPONREADLOGFILE, backup);
        c.f.set(ivDELETEONREADLOGFILE, !backup);
        const QByteArray bytes = fixture::goodRecords(4);
        const QString path = c.write(QStringLiteral("EXLOG0457_1.exs"), bytes);
        CrashAfterCommit crash;
        // After the throw, the file is still in place and its ledger row is marked Pending.
        EXPECT_THROW(c.cmd.run({path}, &crash), std::runtime_error);
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(ledgerRows(c.f, QStringLiteral(" WHERE Pending = 1")), 1);

        // The next run (a new command, as after a restart) only moves or deletes it.
        c.f.prompter.clear();
        // A fresh command on the same database, so nothing from cmd carries over. Only the pending
        // ledger row tells it the file was already stored.
        ReadLogFileCommand again(c.f.db, c.f.info, c.f.prompter, c.f.state);
        EXPECT_TRUE(again.run({path})) << backup;
        EXPECT_EQ(c.f.downloads(), QStringList{"1:0457"}) << backup;
        EXPECT_TRUE(c.f.prompter.shown().isEmpty()) << c.f.boxes().join(u'|').toStdString();
        EXPECT_FALSE(QFile::exists(path)) << backup;
        if (backup) {
            // The backup keeps the base name and takes the .E~S extension: EXLOG0457_1.exs becomes
            // EXLOG0457_1.E~S.
            EXPECT_EQ(dvtest::readFile(backupFolder() + QStringLiteral("/EXLOG0457_1.E~S")), bytes);
        }
        // Finishing the move or delete clears the Pending mark.
        EXPECT_EQ(ledgerRows(c.f, QStringLiteral(" WHERE Pending = 1")), 0);
    }
}

// Delete is on, but a read that ended with a problem leaves the file in place. The next run asks
// again, with default No, instead of finishing the removal.
TEST_P(ImportLedger, aFileLeftAfterAProblemIsAskedAboutNotFinished)
{
    resetBackupFolder();
    Command c(engine());
    c.f.set(ivBACKUPONREADLOGFILE, false);
    c.f.set(ivDELETEONREADLOGFILE, true);
    // A bad terminator: stored in part, left on the stick.
    const QByteArray bytes = fixture::goodRecords(1, 1) + fixture::Rec{}.term(0).bytes() + fixture::goodRecords(1, 3);
    const QString path = c.write(QStringLiteral("EXLOG0457_1.exs"), bytes);
    EXPECT_FALSE(c.cmd.run({path}));
    c.f.prompter.clear();
    EXPECT_FALSE(c.cmd.run({path}));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(c.f.downloads(), QStringList{"1:0457"});
    ASSERT_EQ(c.f.prompter.shown().size(), 1);
    EXPECT_TRUE(c.f.prompter.shown().front().text.endsWith(QStringLiteral("Read it again?")));
}

// The logger still writing: more records arrive while the file is walked.
class Appender : public ImportObserver {
public:
    explicit Appender(QString path) : path_(std::move(path)) {}
    void recordStored(quint16) override
    {
        if (done_)
            return;
        done_ = true;
        QFile f(path_);
        if (f.open(QIODevice::Append))
            f.write(fixture::goodRecords(2, 100));
    }

private:
    QString path_;
    bool done_ = false;
};

// The file grows during the read, so the command neither moves nor deletes it. The backup folder
// stays empty. The second box shown is an Error naming the path.
TEST_P(ImportLedger, aFileWrittenWhileItIsReadIsLeftWhereItIs)
{
    for (const bool backup : {true, false}) {
        resetBackupFolder();
        Command c(engine());
        c.f.set(ivBACKUPONREADLOGFILE, backup);
        c.f.set(ivDELETEONREADLOGFILE, !backup);
        const QString path = c.write(QStringLiteral("A.exs"), fixture::goodRecords(3));
        Appender logger(path);
        EXPECT_FALSE(c.cmd.run({path}, &logger)) << backup;
        // The file on disk must hold the original three records followed by the two appended ones,
        // untouched.
        EXPECT_EQ(dvtest::readFile(path), fixture::goodRecords(3) + fixture::goodRecords(2, 100)) << backup;
        EXPECT_TRUE(QDir(backupFolder()).isEmpty()) << backup;
        ASSERT_EQ(c.f.prompter.shown().size(), 2) << backup;
        const dv::Prompt &box = c.f.prompter.shown().at(1);
        EXPECT_EQ(box.kind, dv::MsgKind::Error);
        EXPECT_TRUE(box.text.startsWith(path + QStringLiteral(" changed while it was read"))) << box.text.toStdString();
    }
}

// The path given is a symlink to a file in another folder. The backup must be a regular file with
// the target's bytes. The target itself is gone afterwards, and all 5 records are stored.
TEST_P(ImportLedger, aLinkIsReadAndTheFileItNamesIsBackedUpWhole)
{
    resetBackupFolder();
    Command c(engine());
    c.f.set(ivBACKUPONREADLOGFILE, true);
    const QByteArray bytes = fixture::goodRecords(5);
    const QString target = dvtest::writeFile(c.f.dir.path() + QStringLiteral("/elsewhere/real.exs"), bytes);
    QDir().mkpath(c.folder);
    const QString link = c.folder + QStringLiteral("/EXLOG0457_1.exs");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(c.cmd.run({link}));
    const QString backup = backupFolder() + QStringLiteral("/EXLOG0457_1.E~S");
    EXPECT_FALSE(QFileInfo(backup).isSymLink());
    EXPECT_EQ(dvtest::readFile(backup), bytes);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(c.f.eventLoadIds(1).size(), 5);
}

// A pipe, a link to /dev/zero, an oversized file and a folder are each refused with an
// EInOutError. The message names the reason, and no download is made. The pipe is still there
// afterwards.
TEST_P(ImportLedger, onlyPlainFilesOfALogFilesSizeAreRead)
{
    resetBackupFolder();
    Command c(engine());
    QDir().mkpath(c.folder);
    const QString fifo = c.folder + QStringLiteral("/FIFO0001_1.exs");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = c.folder + QStringLiteral("/ZERO0001_1.exs");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString huge = c.folder + QStringLiteral("/HUGE0001_1.exs");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes a sparse file one byte over kMaxLogFileSize, so the test never writes that
        // much data.
        ASSERT_TRUE(f.resize(kMaxLogFileSize + 1)); // sparse: nothing is written
    }
    const QString folder = c.folder;
    struct Case {
        QString path;
        const char *says;
    };
    for (const Case &k : {Case{fifo, "(it is a pipe)"}, Case{zero, "(it is a device)"}, Case{huge, "more than any logger"},
                          Case{folder, "(it is a folder)"}}) {
        try {
            c.cmd.run({k.path});
            // Reached only if run returned instead of throwing.
            ADD_FAILURE() << k.path.toStdString();
        } catch (const dv::EInOutError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(k.says))) << e.message().toStdString();
        }
        EXPECT_TRUE(c.f.downloads().isEmpty());
    }
    EXPECT_TRUE(QFileInfo(fifo).exists());
}

// What the import writes, tried against tables made by hand.
TEST_P(ImportLedgerFile, aDownLoadColumnTheEngineDoesNotNumberIsRefusedBeforeAnyFileIsTouched)
{
    // Only the INTEGER PRIMARY KEY spellings are accepted. In SQLite only a column declared
    // exactly INTEGER PRIMARY KEY becomes the rowid that numbers itself. INT PRIMARY KEY and a
    // plain INTEGER do not.
    struct Case {
        const char *column;
        bool accepted;
    };
    const Case cases[] = {{"DownLoad INTEGER PRIMARY KEY AUTOINCREMENT", true},
                          {"DownLoad INTEGER PRIMARY KEY", true},
                          {"DownLoad INT PRIMARY KEY", false},
                          {"DownLoad INTEGER", false}};
    for (const Case &k : cases) {
        resetBackupFolder();
        Command c(engine());
        // The command's connection is closed while sqlRows rebuilds the table through its own
        // connection. It is then reopened so the command sees the new column.
        c.f.db.L3ADOConnection.close();
        dvtest::sqlRows(c.f.path, {QStringLiteral("DROP TABLE DownloadReqTable"),
                                   QStringLiteral("CREATE TABLE DownloadReqTable (%1, CraneID TEXT, DateTime DATETIME, "
                                                  "FromDate DATETIME, ToDate DATETIME)")
                                       .arg(QLatin1String(k.column))});
        c.f.db.OpenDBConnection(c.f.path);
        c.f.set(ivDELETEONREADLOGFILE, true);
        const QString path = c.write(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(2));
        // The database file's bytes before the run. A refused column must leave them identical,
        // showing the check comes before any write.
        const QByteArray before = dvtest::readFile(c.f.path);
        if (k.accepted) {
            EXPECT_TRUE(c.cmd.run({path})) << k.column;
            EXPECT_EQ(c.f.downloads(), QStringList{"1:0457"}) << k.column;
            EXPECT_EQ(c.f.eventLoadIds(1).size(), 2) << k.column;
            // Skips the refusal checks, which only apply to rejected columns.
            continue;
        }
        try {
            c.cmd.run({path});
            ADD_FAILURE() << k.column;
        } catch (const dv::EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("does not number by itself"))) << e.message().toStdString();
        }
        // The log file is neither moved nor deleted when the column is refused.
        EXPECT_TRUE(QFile::exists(path)) << k.column;
        EXPECT_EQ(dvtest::readFile(c.f.path), before) << k.column;
    }
}

// After a normal run, a plain copy of just the database file must already contain all 50 events
// and the one ledger row.
TEST_P(ImportLedgerFile, theDatabaseFileAloneHoldsEveryStoredRow)
{
    resetBackupFolder();
    Command c(engine());
    c.f.set(ivBACKUPONREADLOGFILE, false);
    const QString path = c.write(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(50));
    ASSERT_TRUE(c.cmd.run({path}));
    // The office's backup: the one file copied while the program still runs.
    const QString copy = c.f.dir.path() + QStringLiteral("/copy.mdb");
    ASSERT_TRUE(QFile::copy(c.f.path, copy));
    EXPECT_EQ(dvtest::sqlRows(copy, {QStringLiteral("SELECT count(*) FROM EventTable")}).value(0).value(0).toInt(), 50);
    EXPECT_EQ(dvtest::sqlRows(copy, {QStringLiteral("SELECT count(*) FROM ImportLedger")}).value(0).value(0).toInt(), 1);
}

// The ledger tests run on both engines. ImportLedgerFile runs only on SQLite, because its
// hand-made tables use that engine's terms.
INSTANTIATE_TEST_SUITE_P(Engines, ImportLedger, dvtest::bothEngines(), dvtest::engineName);
INSTANTIATE_TEST_SUITE_P(File, ImportLedgerFile, ::testing::Values(dvtest::Engine::SQLite), dvtest::engineName);

} // namespace

} // namespace dv
